// The KV and SV script values: member tables, the holders' copy rules and
// texts, the member dispatch on the value stack, and the SV provider.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "base/names/entry_handler.h"
#include "objects/model/kv_filter.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_document.h"
#include "objects/dispatch/member_tables.h"
#include "objects/dispatch/object_values.h"
#include "objects/model/query_patterns.h"
#include "script/values/sv_value_provider.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

namespace {

class ObjectValuesTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallObjectModelValues(); }
  void TearDown() override { ValueFactory_ResetForTests(); }

  // Pushes the texts as arguments and calls the member.
  int Call(ValueHolder& holder, const std::string& member, const std::vector<std::string>& texts = {}) {
    for (const std::string& text : texts) vstack_PushString(stack_, text);
    return holder.CallMember(member, stack_, 0);
  }
  std::string PopText() {
    std::string text;
    EXPECT_EQ(vstack_PopString(stack_, text), 1);
    return text;
  }

  ValueStack stack_;
};

// Every table starts with Constructor and IsNull, and its codes are its
// own: unique, except the two KVServer names of one operation.
TEST_F(ObjectValuesTest, TablesHaveTheirClassesCodes) {
  const std::vector<std::pair<TypeCode, std::size_t>> sizes = {
      {TC_KVALIAS, 6},    {TC_KVATTRIBUTE, 12},   {TC_KVBRANCH, 5},    {TC_KVDOCUMENT, 49},
      {TC_KVDOCVERS, 13}, {TC_KVDOCVERSATTR, 13}, {TC_KVFILTER, 4},    {TC_KVQUERY, 8},
      {TC_KVPATH, 5},     {TC_KVPRODUCT, 49},     {TC_KVVERSION, 69},  {TC_KVSERVER, 22},
      {TC_SVALIAS, 9},    {TC_SVDOCUMENT, 26},    {TC_SVDOCVERS, 13},  {TC_SVEXTERNALFILE, 5},
      {TC_SVEXTERNALPRODUCT, 6}, {TC_SVPRODUCT, 27}, {TC_SVVERSION, 24},
  };
  for (const auto& [code, size] : sizes) {
    MemberTable table = ObjectModelMembers(code);
    ASSERT_EQ(table.size(), size) << code;
    EXPECT_STREQ(table[0].name, "Constructor");
    EXPECT_EQ(table[1].code, 2);
    std::set<int> codes;
    for (const MemberEntry& member : table) codes.insert(member.code);
    EXPECT_EQ(codes.size(), code == TC_KVSERVER ? size - 1 : size) << code;
  }
  EXPECT_EQ(FindMember("ShowLockedBy", ObjectModelMembers(TC_KVDOCUMENT))->code, 41);
  EXPECT_EQ(FindMember("Import", ObjectModelMembers(TC_KVSERVER))->code, 6);
  EXPECT_EQ(FindMember("ReplicateFolder", ObjectModelMembers(TC_KVSERVER))->code, 6);
  EXPECT_TRUE(ObjectModelMembers(TC_STRINGLIST).empty());
}

// The no-copy classes: the check refuses them as values and wants them
// constructed; a copy made anyway is a null value of the class.
TEST_F(ObjectValuesTest, NoCopyClassesCopyAsNull) {
  struct Case {
    TypeCode code;
    std::vector<std::string> args;
  } cases[] = {{TC_KVATTRIBUTE, {}}, {TC_KVDOCVERSATTR, {}}, {TC_KVSERVER, {"host"}}};
  for (const Case& c : cases) {
    std::unique_ptr<ValueHolder> holder = CreateValueHolder(c.code);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->CanBeCopied(""), 0);
    EXPECT_EQ(holder->NeedsConstructor(), 1);
    EXPECT_EQ(holder->IsNull(), 1);
    // Code 3 is an operation here, not SetNull: it does not run on null.
    EXPECT_EQ(Call(*holder, ObjectModelMembers(c.code)[2].name), 0);
    ASSERT_EQ(Call(*holder, "Constructor", c.args), 1);
    EXPECT_EQ(holder->IsNull(), 0);
    std::unique_ptr<ValueHolder> copy = holder->Copy();
    EXPECT_EQ(copy->TypeCode(), c.code);
    EXPECT_EQ(copy->IsNull(), 1);
  }
  std::unique_ptr<ValueHolder> product = CreateValueHolder(TC_KVPRODUCT);
  EXPECT_EQ(product->CanBeCopied(""), 1);
  EXPECT_EQ(product->NeedsConstructor(), 0);
}

// Copies are built from the names and outlive the original; the texts are
// those lists compare and sort by.
TEST_F(ObjectValuesTest, CopiesAndTexts) {
  struct Case {
    TypeCode code;
    std::vector<std::string> args;
    std::string getter;  // the last name getter
    std::string display;
    std::string comparison;
  } cases[] = {
      {TC_KVALIAS, {"p", "1.0", "al"}, "GetAliasName", "al", "al"},
      {TC_KVBRANCH, {"p", "b"}, "GetBranchName", "b", "b"},
      {TC_KVPATH, {"n", "/v\"x"}, "GetPathValue", "/v\"x", "/v\"x"},
      {TC_KVDOCUMENT, {"p", "1.0", "a.txt"}, "GetDocumentName", "a.txt", "a.txt"},
      {TC_KVDOCVERS, {"p", "a.txt", "1"}, "GetDocVersName", "a.txt;1", "(p)a.txt;1"},
      {TC_KVVERSION, {"p", "1.0"}, "GetVersionName", "1.0", "1.0"},
      {TC_KVPRODUCT, {"p"}, "GetProductName", "p", "p"},
  };
  for (const Case& c : cases) {
    std::unique_ptr<ValueHolder> holder = CreateValueHolder(c.code);
    EXPECT_EQ(Call(*holder, c.getter), 0) << c.getter;  // null: fails
    ASSERT_EQ(Call(*holder, "Constructor", c.args), 1);
    std::unique_ptr<ValueHolder> copy = holder->Copy();
    holder.reset();
    EXPECT_EQ(copy->DisplayText(), c.display);
    EXPECT_EQ(copy->ComparisonText(), c.comparison);
    ASSERT_EQ(Call(*copy, c.getter), 2);
    EXPECT_EQ(PopText(), c.args.back());
    ASSERT_EQ(Call(*copy, "SetNull"), 1);
    EXPECT_EQ(copy->DisplayText(), "");
  }
}

class Source : public EntryHandler {
 public:
  int NextEntry(DocEntry& entry) override {
    if (done_) return -2;
    done_ = true;
    entry.Reset();
    entry.text = "%k:old%";
    return 0;
  }

 private:
  bool done_ = false;
};

TEST_F(ObjectValuesTest, FilterAndQueryCopiesAreIndependent) {
  std::unique_ptr<ValueHolder> filter = CreateValueHolder(TC_KVFILTER);
  ASSERT_EQ(Call(*filter, "Constructor", {"f"}), 1);
  ASSERT_EQ(Call(*filter, "Add", {"k", "new"}), 1);
  std::unique_ptr<ValueHolder> copy = filter->Copy();
  ASSERT_EQ(Call(*filter, "Add", {"k", "later"}), 1);
  auto* binding = dynamic_cast<KVFilterBinding*>(static_cast<ObjectValueHolder&>(*copy).Object());
  ASSERT_NE(binding, nullptr);
  Source source;
  TextFilter& text_filter = binding->Filter().Filter();
  text_filter.SetWrapped(&source);
  DocEntry entry;
  ASSERT_EQ(text_filter.NextEntry(entry), 0);
  EXPECT_EQ(entry.text, "%k:new%");

  std::unique_ptr<ValueHolder> query = CreateValueHolder(TC_KVQUERY);
  EXPECT_EQ(Call(*query, "SetNull"), 0);  // KVQuery has no SetNull
  ASSERT_EQ(Call(*query, "Constructor"), 1);
  EXPECT_EQ(Call(*query, "SetProductPattern", {"p*"}), 1);
  EXPECT_EQ(Call(*query, "AddGlobalAttrCondition", {"", "a", "*"}), 0);
  EXPECT_EQ(Call(*query, "AddGlobalAttrCondition", {"d", "", ""}), 1);
  EXPECT_EQ(Call(*query, "AddVersionAttrCondition", {"e", "x", "y"}), 1);
  EXPECT_EQ(Call(*query, "AddGlobalAttrCondition", {"d2", "b", "v"}), 1);
  std::unique_ptr<ValueHolder> query_copy = query->Copy();
  query.reset();
  auto* patterns = dynamic_cast<QueryPatterns*>(static_cast<ObjectValueHolder&>(*query_copy).Object());
  ASSERT_NE(patterns, nullptr);
  EXPECT_EQ(patterns->ProductPattern(), "p*");
  ASSERT_EQ(patterns->GlobalConditions().size(), 2u);
  EXPECT_EQ(patterns->GlobalConditions()[0].document, "d2");  // newest first
  EXPECT_EQ(patterns->GlobalConditions()[1].attribute, "*");
  EXPECT_EQ(patterns->GlobalConditions()[1].pattern, "*");
  EXPECT_EQ(patterns->VersionConditions().size(), 1u);
  EXPECT_EQ(stack_.Height(), 0u);
}

// Without a provider every SV member fails; the console's lets only the
// Constructors succeed (none for SVExternalProduct), and values stay null.
TEST_F(ObjectValuesTest, SvMembersGoThroughTheProvider) {
  std::unique_ptr<ValueHolder> product = CreateValueHolder(TC_SVPRODUCT);
  ASSERT_NE(product, nullptr);
  EXPECT_EQ(Call(*product, "Constructor", {"p", "1.0", "x"}), 0);
  stack_.CutTo(0);  // a call refused outright leaves its arguments to the caller's frame
  ConsoleSvProvider provider;
  SetSvProvider(&provider);
  EXPECT_EQ(Call(*product, "Constructor", {"p", "1.0", "x"}), 1);
  EXPECT_EQ(Call(*product, "IsNull"), 0);
  EXPECT_EQ(Call(*product, "NoSuch"), 0);
  std::unique_ptr<ValueHolder> external = CreateValueHolder(TC_SVEXTERNALPRODUCT);
  EXPECT_EQ(Call(*external, "Constructor", {"p", "1.0", "r"}), 0);
  EXPECT_EQ(stack_.Height(), 0u);
  EXPECT_EQ(product->IsNull(), 1);
  EXPECT_EQ(product->DisplayText(), "");
  EXPECT_EQ(product->Copy()->TypeCode(), TC_SVPRODUCT);
  EXPECT_EQ(CreateValueHolder(TC_STRINGLIST) != nullptr, true);
  EXPECT_EQ(CreateSvValueHolder(TC_KVPRODUCT), nullptr);
  EXPECT_EQ(CreateKvValueHolder(TC_SVPRODUCT), nullptr);
  SetSvProvider(nullptr);
}

// A binding with or without its object, forwarding one operation of each
// result kind.
class ProbeBinding final : public ScriptBinding {
 public:
  explicit ProbeBinding(bool bound) {
    if (bound) Bind(std::make_unique<KVPath>("n", "v", this));
  }
  std::string Text(int& failed) const {
    return Forward<KVPath>(failed, [&](KVPath& path) {
      failed = 0;
      return path.PathValue();
    });
  }
  int Answer(int& failed) const {
    return Forward<KVPath>(failed, [&](KVPath&) { return 0; }, -1);
  }
  void Act(int& failed, int& calls) const {
    Forward<KVPath>(failed, [&](KVPath&) { ++calls; });
  }
};

TEST(ForwarderTest, DocumentsKnowAttributeFilesByName) {
  for (const auto& [name, answer] : {std::pair<const char*, int>{"dba.oaf", 1}, {"a.txt", 0}}) {
    int failed = 1;
    EXPECT_EQ(KVDocumentBinding("p", "", name, nullptr).IsAttributeFile(failed), answer) << name;
    EXPECT_EQ(failed, 0);
  }
}

TEST(ForwarderTest, FlagStaysSetWithoutAnObject) {
  for (bool bound : {true, false}) {
    ProbeBinding binding(bound);
    int failed = 7;
    int calls = 0;
    EXPECT_EQ(binding.Text(failed), bound ? "v" : "");
    EXPECT_EQ(failed, bound ? 0 : 1);
    EXPECT_EQ(binding.Answer(failed), bound ? 0 : -1);
    EXPECT_EQ(failed, 1);  // set first; only the operation clears it
    binding.Act(failed, calls);
    EXPECT_EQ(calls, bound ? 1 : 0);
  }
}

}  // namespace
