// The holders of the five object types as the interpreter calls them: the
// null life cycle, copies, MergeState through a test merge, CopyToMe given
// a value of another type, and trees and caches of many nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/values/item_cache.h"
#include "script/values/list_values.h"
#include "script/values/merge_state.h"
#include "script/values/native_holders.h"
#include "script/values/scalar_values.h"
#include "script/values/string_tree.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

namespace {

using Texts = std::vector<std::string>;

// A document or version of the test merge: a name, and whether it is an
// attribute file.
class TestBinding : public ObjectBinding {
 public:
  explicit TestBinding(std::string name, int attribute_file = 0)
      : name_(std::move(name)), attribute_file_(attribute_file) {}
  std::string GetName() const override { return name_; }
  // Clears failed on each call, so the stored flag alone decides whether a document counts as an
  // attribute file.
  int IsAttributeFile(int& failed) const override {
    failed = 0;
    return attribute_file_;
  }

 private:
  std::string name_;
  int attribute_file_;
};

// Stands for every KV class in these tests. It takes nothing but TestBinding objects, which the
// casts in MakeTestMerge rely on, and shows an empty text while it holds none.
class TestKvHolder : public ObjectValueHolder {
 public:
  explicit TestKvHolder(::TypeCode code) : code_(code) {}
  ::TypeCode TypeCode() const override { return code_; }
  std::string DisplayText() const override {
    auto* binding = dynamic_cast<TestBinding*>(Object());
    return binding != nullptr ? binding->GetName() : std::string();
  }

 protected:
  bool Accepts(const ScriptObject& value) const override { return dynamic_cast<const TestBinding*>(&value) != nullptr; }

 private:
  ::TypeCode code_;
};

// Every document list holds one plain document and one attribute file.
class TestMerge : public MergeState {
 public:
  TestMerge(std::string from, std::string to) : from_(std::move(from)), to_(std::move(to)) {}
  // Builds a fresh merge from the two names alone, so what was resolved or merged in the original
  // is not carried over.
  std::unique_ptr<MergeState> Clone() const override { return std::make_unique<TestMerge>(from_, to_); }
  BindingList ShowNewDocuments(int& failed) override { return Documents(failed); }
  BindingList ShowChangedDocuments(int& failed) override { return Documents(failed); }
  BindingList ShowResolvedDocuments(int& failed) override { return Documents(failed); }
  BindingList ShowDeletedDocuments(int& failed) override { return Documents(failed); }
  BindingList ShowDocumentConflicts(int& failed) override { return Documents(failed); }
  BindingList ShowNewProducts(int& failed) override { return Products(failed); }
  BindingList ShowChangedProducts(int& failed) override { return Products(failed); }
  BindingList ShowResolvedProducts(int& failed) override { return Products(failed); }
  BindingList ShowDeletedProducts(int& failed) override { return Products(failed); }
  BindingList ShowProductConflicts(int& failed) override {
    // A failed query: the list it made must not reach the script.
    BindingList list = Products(failed);
    // Has to come after the call of Products, which sets failed to 0.
    failed = 1;
    return list;
  }
  // Answers 0 for success, which the script call turns into status 1; the -1 of UnResolveConflict
  // becomes status 0. The text is copied because a string_view does not own what it points at.
  int ResolveConflict(std::string_view conflict) override {
    resolved_ = std::string(conflict);
    return 0;
  }
  int UnResolveConflict(std::string_view) override { return -1; }
  int BringOver() override { return 0; }
  int FileMerge(std::string_view first, std::string_view second) override {
    // The joined text records the order of the arguments as well: swapped ones would read
    // "second+first".
    merged_ = std::string(first) + "+" + std::string(second);
    return 0;
  }
  int MergeOK() override { return 1; }
  // Answers 0 where ResolveOK answers 1, so the test can see that each member reaches its own
  // method and that a 0 arrives as a pushed value and not as a failed call.
  int BringOverOK() override { return 0; }
  int ResolveOK() override { return 1; }

  // Public so that a test can look behind the holder and see which arguments arrived.
  std::string from_, to_, resolved_, merged_;

 private:
  // Documents are named after from_ and products after to_, so the lists a script gets show that
  // both versions reached the merge in the right order.
  BindingList Documents(int& failed) {
    failed = 0;
    BindingList list;
    list.push_back(std::make_unique<TestBinding>(from_ + "/doc.txt"));
    list.push_back(std::make_unique<TestBinding>(from_ + "/dba.oaf", 1));
    return list;
  }
  BindingList Products(int& failed) {
    failed = 0;
    BindingList list;
    list.push_back(std::make_unique<TestBinding>(to_));
    return list;
  }
};

// The first version becomes from_ and the second to_. The casts are unchecked and hold because
// PushVersion puts nothing but TestBinding objects into version holders.
std::unique_ptr<MergeState> MakeTestMerge(const ScriptObject& first, const ScriptObject& second) {
  return std::make_unique<TestMerge>(static_cast<const TestBinding&>(first).GetName(),
                                     static_cast<const TestBinding&>(second).GetName());
}

class NativeHolders : public ::testing::Test {
 protected:
  void SetUp() override {
    // Holder factories and item cache are shared by the whole program, so each test starts from a
    // reset. The reset comes first, before the native holders and the KV factory are installed.
    ValueFactory_ResetForTests();
    InstallNativeValueHolders();
    SetKvHolderFactory([](TypeCode code) -> std::unique_ptr<ValueHolder> {
      return std::make_unique<TestKvHolder>(code);
    });
    ItemCache_Init();
  }
  void TearDown() override {
    // Not every test sets a merge factory; clearing it here keeps MakeTestMerge from reaching a
    // later test that expects none.
    SetMergeStateFactory(nullptr);
    ValueFactory_ResetForTests();
    ItemCache_Free();
  }

  void PushText(const std::string& text) { ASSERT_EQ(vstack_PushString(stack_, text), 2); }
  // A null name pushes a fresh version holder that was never given an object, which is how a
  // script passes a null version.
  void PushVersion(const char* name) {
    if (name == nullptr) {
      stack_.Push(CreateValueHolder(TC_KVVERSION));
      return;
    }
    ASSERT_EQ(vstack_PushKVVersion(stack_, std::make_unique<TestBinding>(name)), 2);
  }
  Texts PopDisplayTexts() {
    std::unique_ptr<ValueHolder> holder = stack_.Pop();
    // Checked at run time so that a result of another type is reported as a failure and gives an
    // empty list, instead of being read as a list it is not.
    auto* list = dynamic_cast<ListValueHolder*>(holder.get());
    EXPECT_NE(list, nullptr);
    Texts texts;
    if (list != nullptr) texts = vlist_DisplayTexts(list->List());
    return texts;
  }
  int PopInt() {
    // Starts at -1, so a failed pop cannot pass for one of the answers 0 and 1 the tests compare
    // with.
    std::int32_t value = -1;
    EXPECT_EQ(vstack_PopInt(stack_, value), 1);
    return value;
  }

  ValueStack stack_;
};

TEST_F(NativeHolders, IsNullWhenFreshFilledByConstructorNullAgainAfterSetNull) {
  // Without a factory the Constructor of a MergeState succeeds but leaves the value null, and the
  // check for 0 after it would fail.
  SetMergeStateFactory(MakeTestMerge);
  for (TypeCode code : {TC_CACHEITEM, TC_DIRECTORY, TC_FILE, TC_MERGESTATE, TC_STRINGTREE}) {
    std::unique_ptr<ValueHolder> holder = CreateValueHolder(code);
    ASSERT_NE(holder, nullptr) << code;
    ASSERT_EQ(holder->CallMember("IsNull", stack_, 0), 2);
    EXPECT_EQ(PopInt(), 1) << TypeCodeName(code);
    // On a null value only Constructor, IsNull and SetNull run.
    EXPECT_EQ(holder->CallMember(code == TC_MERGESTATE ? "BringOver" : "Exists", stack_, 0), 0) << code;
    // Only labels a failure below. What counts is what is pushed: two versions for a MergeState,
    // nothing for a StringTree and one text for the other three types.
    int args = 1;
    if (code == TC_MERGESTATE) {
      PushVersion("(p;1)");
      PushVersion("(p;2)");
    } else if (code == TC_STRINGTREE) {
      args = 0;
    } else {
      PushText("/tmp/x");
    }
    ASSERT_EQ(holder->CallMember("Constructor", stack_, 0), 1) << code << " " << args;
    ASSERT_EQ(holder->CallMember("IsNull", stack_, 0), 2);
    EXPECT_EQ(PopInt(), 0) << TypeCodeName(code);
    // SetNull answers 1 and pushes nothing, so only the IsNull calls around it have a result to
    // pop.
    ASSERT_EQ(holder->CallMember("SetNull", stack_, 0), 1);
    ASSERT_EQ(holder->CallMember("IsNull", stack_, 0), 2);
    EXPECT_EQ(PopInt(), 1) << TypeCodeName(code);
    EXPECT_EQ(stack_.Height(), 0U);
  }
}

TEST_F(NativeHolders, TestMergeKeepsAttributeFilesOnlyAmongConflicts) {
  SetMergeStateFactory(MakeTestMerge);
  std::unique_ptr<ValueHolder> merge = CreateValueHolder(TC_MERGESTATE);
  PushVersion("(p;1)");
  PushVersion("(p;2)");
  ASSERT_EQ(merge->CallMember("Constructor", stack_, 0), 1);
  // A reference to the object inside the holder, used to look at it between calls. It stays valid
  // only while merge keeps this object, so the test must not run Constructor or SetNull on merge
  // from here on.
  auto& state = static_cast<TestMerge&>(*static_cast<ObjectValueHolder&>(*merge).Object());
  EXPECT_EQ(state.from_, "(p;1)");
  EXPECT_EQ(state.to_, "(p;2)");

  ASSERT_EQ(merge->CallMember("ShowNewDocuments", stack_, 0), 2);
  EXPECT_EQ(stack_.Top()->TypeCode(), TC_KVDOCUMENTLIST);
  EXPECT_EQ(PopDisplayTexts(), (Texts{"(p;1)/doc.txt"}));
  // Conflicts have to show attribute files too, so both documents come back, while
  // ShowNewDocuments has just dropped dba.oaf from the same two.
  ASSERT_EQ(merge->CallMember("ShowDocumentConflicts", stack_, 0), 2);
  EXPECT_EQ(PopDisplayTexts(), (Texts{"(p;1)/doc.txt", "(p;1)/dba.oaf"}));
  ASSERT_EQ(merge->CallMember("ShowChangedProducts", stack_, 0), 2);
  EXPECT_EQ(stack_.Top()->TypeCode(), TC_KVPRODUCTLIST);
  EXPECT_EQ(PopDisplayTexts(), (Texts{"(p;2)"}));
  // The test merge returns one product here but reports failure, so the call answers 0 and pushes
  // no list; the stack height at the end would show one left behind.
  EXPECT_EQ(merge->CallMember("ShowProductConflicts", stack_, 0), 0);

  PushText("first");
  PushText("second");
  ASSERT_EQ(merge->CallMember("FileMerge", stack_, 0), 1);
  EXPECT_EQ(state.merged_, "first+second");
  PushText("c1");
  ASSERT_EQ(merge->CallMember("ResolveConflict", stack_, 0), 1);
  EXPECT_EQ(state.resolved_, "c1");
  PushText("c1");
  EXPECT_EQ(merge->CallMember("UnResolveConflict", stack_, 0), 0);
  // BringOverOK says 0 as its answer, and the status is still 2: the script receives the number
  // and sees no failed call.
  ASSERT_EQ(merge->CallMember("BringOverOK", stack_, 0), 2);
  EXPECT_EQ(PopInt(), 0);
  ASSERT_EQ(merge->CallMember("ResolveOK", stack_, 0), 2);
  EXPECT_EQ(PopInt(), 1);

  // A copy is a merge of its own for the same versions.
  std::unique_ptr<ValueHolder> copy = merge->Copy();
  auto& cloned = static_cast<TestMerge&>(*static_cast<ObjectValueHolder&>(*copy).Object());
  // Two objects at different addresses with the same versions. The empty resolved_ below shows
  // that the "c1" given to the original stayed there.
  EXPECT_NE(&cloned, &state);
  EXPECT_EQ(cloned.to_, "(p;2)");
  EXPECT_EQ(cloned.resolved_, "");
  EXPECT_EQ(stack_.Height(), 0U);
}

TEST_F(NativeHolders, MergeStateWithANullVersionOrWithoutObjectModelStaysNull) {
  struct Case {
    const char* label;
    bool factory;
    const char* first;
    const char* second;
  } cases[] = {
      {"null first", true, nullptr, "(p;2)"},
      {"null second", true, "(p;1)", nullptr},
      {"no factory", false, "(p;1)", "(p;2)"},
  };
  for (const Case& c : cases) {
    // Set anew for each case, since the last one needs the factory gone again.
    SetMergeStateFactory(c.factory ? MakeTestMerge : nullptr);
    std::unique_ptr<ValueHolder> merge = CreateValueHolder(TC_MERGESTATE);
    PushVersion(c.first);
    PushVersion(c.second);
    // Constructor answers 1 even when no merge can be made, so a script goes on and learns of it
    // through IsNull or the first member that fails. Both versions are taken off the stack all the
    // same.
    EXPECT_EQ(merge->CallMember("Constructor", stack_, 0), 1) << c.label;
    EXPECT_EQ(merge->IsNull(), 1) << c.label;
    EXPECT_EQ(merge->CallMember("ShowNewDocuments", stack_, 0), 0) << c.label;
    EXPECT_EQ(stack_.Height(), 0U) << c.label;
  }
}

TEST_F(NativeHolders, CopiesAreIndependentOfTheirOriginals) {
  std::unique_ptr<ValueHolder> tree = CreateValueHolder(TC_STRINGTREE);
  ASSERT_EQ(tree->CallMember("Constructor", stack_, 0), 1);
  PushText("a/b");
  PushText("x");
  ASSERT_EQ(tree->CallMember("Set", stack_, 0), 1);
  // The empty member name with 1 as last argument pushes the value itself as a copy, the way a
  // variable is passed on.
  ASSERT_EQ(tree->CallMember("", stack_, 1), 2);
  std::unique_ptr<ValueHolder> copy = stack_.Pop();
  PushText("a/b");
  PushText("changed");
  // Changes the copy at the same path. The original still answers "x" afterwards, so the nodes
  // below the path were copied and not shared.
  ASSERT_EQ(copy->CallMember("Set", stack_, 0), 1);
  PushText("a/b");
  ASSERT_EQ(tree->CallMember("Get", stack_, 0), 2);
  std::string text;
  ASSERT_EQ(vstack_PopString(stack_, text), 1);
  EXPECT_EQ(text, "x");

  // A File copy keeps the name as given, so that a managed identity stays
  // managed; releasing the original leaves the copy whole.
  std::unique_ptr<ValueHolder> file = CreateValueHolder(TC_FILE);
  PushText("(prod;1.0)a.txt;3");
  ASSERT_EQ(file->CallMember("Constructor", stack_, 0), 1);
  std::unique_ptr<ValueHolder> file_copy = file->Copy();
  // Released before the copy is used, so the copy cannot lean on anything the original owned.
  file->ReleaseValue();
  ASSERT_EQ(file_copy->CallMember("IsKVFile", stack_, 0), 2);
  EXPECT_EQ(PopInt(), 1);

  // Null values copy as null values.
  EXPECT_EQ(CreateValueHolder(TC_DIRECTORY)->Copy()->IsNull(), 1);
  EXPECT_EQ(CreateValueHolder(TC_CACHEITEM)->Copy()->IsNull(), 1);
}

TEST_F(NativeHolders, CopyToMeGivenADirectoryFailsAndTakesItsArgument) {
  std::unique_ptr<ValueHolder> file = CreateValueHolder(TC_FILE);
  PushText("/tmp/never-written-by-this-test");
  ASSERT_EQ(file->CallMember("Constructor", stack_, 0), 1);
  std::unique_ptr<ValueHolder> directory = CreateValueHolder(TC_DIRECTORY);
  PushText("/tmp");
  ASSERT_EQ(directory->CallMember("Constructor", stack_, 0), 1);
  // The stack takes over the directory. CopyToMe then refuses it for its type, yet still removes
  // it, so the height is 0 and not 1.
  stack_.Push(std::move(directory));
  EXPECT_EQ(file->CallMember("CopyToMe", stack_, 0), 0);
  EXPECT_EQ(stack_.Height(), 0U);
  // GetNode has no operation.
  EXPECT_EQ(file->CallMember("GetNode", stack_, 0), 0);
  EXPECT_EQ(stack_.Height(), 0U);
}

TEST_F(NativeHolders, LongListsAndDeepPathsAreBuiltAndFreedWithoutRecursion) {
  // With this many siblings, code that calls itself once per node would need 200000 nested calls
  // and could overflow the program's stack.
  constexpr int kCount = 200000;
  Texts many;
  many.reserve(kCount);
  for (int i = 0; i < kCount; ++i) many.push_back("e" + std::to_string(i));
  {
    // The inner block ends here for both trees, so freeing the long list and its copy is part of
    // the test as well.
    StringTree tree;
    tree.SetList("l", many);
    Texts back;
    tree.GetList("l", back);
    EXPECT_EQ(back.size(), many.size());
    StringTree copy;
    copy.CopyFrom(tree);
  }
  std::string deep;
  // Gives a path of 20000 components, each the child of the one before. The list above tests
  // width; this tests depth.
  for (int i = 0; i < 20000; ++i) deep += "/d";
  CacheItem item(deep);
  ASSERT_EQ(item.Set("v"), 0);
  EXPECT_EQ(item.Exists(), 1);
  // Empties the cache while item is still alive. The item has to find nothing afterwards and not
  // reach for freed nodes. TearDown frees the cache once more, so a second call in a row must do
  // no harm.
  ItemCache_Free();
  EXPECT_EQ(item.Exists(), 0);
}

}  // namespace
