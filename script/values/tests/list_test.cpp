// Script lists: the 20 members, cursor walks and the set operations.
#include <gtest/gtest.h>

#include <algorithm>

#include "base/text/cstr.h"
#include "script/values/list_values.h"
#include "script/values/scalar_values.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

namespace {

using Texts = std::vector<std::string>;

// Goes through vstack_PushStringList, so a test list is made the way native code hands one to a
// script. The cast relies on that push leaving a ListValueHolder on top; release() gives up the
// popped holder so that the caller becomes its only owner.
std::unique_ptr<ListValueHolder> Strings(const Texts& texts) {
  ValueStack stack;
  vstack_PushStringList(stack, texts);
  return std::unique_ptr<ListValueHolder>(static_cast<ListValueHolder*>(stack.Pop().release()));
}

// Reads display texts rather than stored values, so the helper also serves lists of bindings, such
// as the version list in the last test, and not just StringLists.
Texts Contents(const ListValueHolder& list) { return vlist_DisplayTexts(list.List()); }

// Calls a member with the given arguments pushed first; answers the status.
int Call(ValueHolder& holder, const char* member, ValueStack& stack,
         std::vector<std::unique_ptr<ValueHolder>> arguments = {}) {
  // Pushed in the given order, so the last argument lies on top when the member runs. The vector
  // comes by value because the holders can only be moved, and the stack owns them from here on.
  for (auto& argument : arguments) stack.Push(std::move(argument));
  return holder.CallMember(member, stack, 0);
}

std::unique_ptr<ValueHolder> Text(const char* text) {
  auto holder = std::make_unique<ExpressionValueHolder>(TC_STRING);
  holder->SetScalar(ScalarValue::String(text));
  return holder;
}

// A braced list of holders would have to copy its elements, which unique_ptr forbids, so the
// one-element vector is filled by push_back.
std::vector<std::unique_ptr<ValueHolder>> Args(std::unique_ptr<ValueHolder> a) {
  std::vector<std::unique_ptr<ValueHolder>> args;
  args.push_back(std::move(a));
  return args;
}

// The flag is needed next to the text because a null String means something else than an empty
// one. EXPECT is used since gtest's ASSERT macros return without a value and so do not compile in
// a function that returns a string.
std::string PopText(ValueStack& stack, bool* was_null = nullptr) {
  std::unique_ptr<ValueHolder> top = stack.Pop();
  EXPECT_NE(top, nullptr);
  // An empty stack yields a text no test expects, so the caller's comparison fails too instead of
  // a null holder being used. was_null keeps its old value in this case.
  if (top == nullptr) return "<none>";
  if (was_null != nullptr) *was_null = top->IsNull() == 1;
  return top->DisplayText();
}

TEST(ScriptList, FreshListIsEmptyNotNull) {
  ValueStack stack;
  auto list = CreateValueHolder(TC_STRINGLIST);
  // In these tests a member call answers 2 when it leaves a result on the stack, 1 when it ran
  // without a result and 0 when it failed. A result has to be popped before the next check of the
  // stack.
  ASSERT_EQ(Call(*list, "IsNull", stack), 2);
  EXPECT_EQ(PopText(stack), "0");
  ASSERT_EQ(Call(*list, "Len", stack), 2);
  EXPECT_EQ(PopText(stack), "0");
  ASSERT_EQ(Call(*list, "GetFirst", stack), 2);
  bool was_null = false;
  PopText(stack, &was_null);
  EXPECT_TRUE(was_null);  // a null String stands for "no element"
  // The table is shared by the list types, so a member added or removed there has to change this
  // number as well.
  EXPECT_EQ(ListMemberTable().size(), 20U);
}

TEST(ScriptList, CursorRunsOffBothEnds) {
  ValueStack stack;
  auto list = Strings({"a", "b", "c"});
  bool was_null = false;
  ASSERT_EQ(Call(*list, "GetLast", stack), 2);
  EXPECT_EQ(PopText(stack), "c");
  // Stepping past the last element takes the cursor off the list instead of holding it on "c".
  // That is why the GetPrev that follows gives null and not "b".
  ASSERT_EQ(Call(*list, "GetNext", stack), 2);
  PopText(stack, &was_null);
  EXPECT_TRUE(was_null);
  ASSERT_EQ(Call(*list, "GetPrev", stack), 2);  // no current element any more
  PopText(stack, &was_null);
  EXPECT_TRUE(was_null);
  // GetFirst places the cursor anew whatever happened before, so a walk that ran off the end can
  // start again.
  ASSERT_EQ(Call(*list, "GetFirst", stack), 2);
  EXPECT_EQ(PopText(stack), "a");
  ASSERT_EQ(Call(*list, "GetNext", stack), 2);
  EXPECT_EQ(PopText(stack), "b");
  ASSERT_EQ(Call(*list, "GetPrev", stack), 2);
  EXPECT_EQ(PopText(stack), "a");
  // The front behaves like the end: from "a" a step back answers a null String with status 2, so
  // running off is a normal result and no failed call.
  ASSERT_EQ(Call(*list, "GetPrev", stack), 2);
  PopText(stack, &was_null);
  EXPECT_TRUE(was_null);
  EXPECT_EQ(stack.Height(), 0U);
}

// Or keeps the left list whole, repeats included, and appends a right element unless the result
// already has it: for {a,b,a} and {b,c,c} the b is found, the first c is added and the second c is
// found, giving {a,b,a,c}. And and Minus pick from the left list and so keep its order, spelling
// and repeats. Since an empty text matches nothing, {""} Or {"","a"} ends with two empty texts.
TEST(ScriptList, SetOperationsBuildNewListsOfCopies) {
  struct Case {
    const char* member;
    Texts left;
    Texts right;
    Texts result;
  } cases[] = {
      {"Or", {"a", "b", "a"}, {"b", "c", "c"}, {"a", "b", "a", "c"}},
      {"And", {"a", "b", "a"}, {"a"}, {"a", "a"}},
      {"Minus", {"a", "b"}, {"A"}, {"b"}},
      {"Or", {}, {"x", "X"}, {"x"}},
      {"And", {"a", ""}, {""}, {}},  // an empty text never matches
      {"Minus", {"\xC4x", "b"}, {"\xE4X"}, {"b"}},  // Latin-1 letters fold too
      {"Or", {""}, {"", "a"}, {"", "", "a"}},
  };
  for (const Case& c : cases) {
    ValueStack stack;
    auto left = Strings(c.left);
    ASSERT_EQ(Call(*left, c.member, stack, Args(Strings(c.right))), 2) << c.member;
    // A height of one shows that the operand was taken off the stack and just the result is left.
    ASSERT_EQ(stack.Height(), 1U);
    std::unique_ptr<ValueHolder> result = stack.Pop();
    ASSERT_EQ(result->TypeCode(), TC_STRINGLIST);
    EXPECT_EQ(Contents(static_cast<ListValueHolder&>(*result)), c.result) << c.member;
    EXPECT_EQ(Contents(*left), c.left);  // the list itself is unchanged
  }
}

TEST(ScriptList, SetOperationWithNullOrWrongOperand) {
  ValueStack stack;
  auto left = Strings({"a", "b"});
  auto null_list = Strings({});
  // Releasing the value turns an empty list into a null one. As an operand it still counts as a
  // list without elements: Or gives back the left texts and And gives none.
  null_list->ReleaseValue();
  ASSERT_EQ(Call(*left, "Or", stack, Args(std::move(null_list))), 2);
  EXPECT_EQ(Contents(static_cast<ListValueHolder&>(*stack.Pop())), (Texts{"a", "b"}));
  auto null_list2 = Strings({});
  null_list2->ReleaseValue();
  ASSERT_EQ(Call(*left, "And", stack, Args(std::move(null_list2))), 2);
  EXPECT_EQ(Contents(static_cast<ListValueHolder&>(*stack.Pop())), Texts{});
  // A list of another type, or no list at all, fails.
  EXPECT_EQ(Call(*left, "Minus", stack, Args(CreateValueHolder(TC_KVPATHLIST))), 0);
  // Nothing was pushed here, so the member has to notice the missing operand itself.
  EXPECT_EQ(Call(*left, "Minus", stack), 0);
  // A refused operand is still taken off the stack, and a failed call leaves no result behind.
  EXPECT_EQ(stack.Height(), 0U);
}

// RemoveFromList and ReplaceInList ignore case and stop after the first match: removing "A" from
// {a,b,a} leaves {b,a}, and replacing "b" in {a,b,B} leaves the "B". A text that is empty or not
// found changes nothing, yet the call still answers 1. Constructor on a filled list empties it.
TEST(ScriptList, ChangingMembers) {
  struct Case {
    const char* member;
    Texts start;
    std::vector<const char*> args;
    Texts result;
  } cases[] = {
      {"RemoveFromList", {"a", "b", "a"}, {"A"}, {"b", "a"}},
      {"RemoveFromList", {"a", "b"}, {""}, {"a", "b"}},
      {"RemoveFromList", {"a"}, {"zz"}, {"a"}},
      {"ReplaceInList", {"a", "b", "B"}, {"b", "new"}, {"a", "new", "B"}},
      {"Reverse", {"a", "b", "c"}, {}, {"c", "b", "a"}},
      {"Clear", {"a", "b"}, {}, {}},
      {"Constructor", {"a"}, {}, {}},
      {"InsLast", {"a"}, {"z"}, {"a", "z"}},
      {"InsFirst", {"a"}, {"z"}, {"z", "a"}},
  };
  for (const Case& c : cases) {
    ValueStack stack;
    auto list = Strings(c.start);
    // For ReplaceInList the text to look for is pushed first and so lies below its replacement.
    for (const char* arg : c.args) stack.Push(Text(arg));
    EXPECT_EQ(Call(*list, c.member, stack), 1) << c.member;
    EXPECT_EQ(Contents(*list), c.result) << c.member;
    EXPECT_EQ(stack.Height(), 0U) << c.member;
  }
}

// Texts equal ignoring case keep the order they had, however long they are
// and wherever they first differ from their neighbours.
TEST(ScriptList, SortIgnoresCaseAndKeepsTheOrderOfEqualTexts) {
  struct Case {
    Texts texts;
    Texts sorted;
  };
  const std::string head = "0123456789abcdef";  // as long as the folded part compared as numbers
  // The 15-byte text is a prefix of head and sorts before it, while head.substr(0, 15) + "F"
  // equals head ignoring case and so stays behind it, as it came later. In the fourth case 0xE5
  // has to come before 0xC4 and 0xE4, which a comparison of plain byte values would get wrong.
  const Case cases[] = {
      {{"b", "A", "a", "C"}, {"A", "a", "b", "C"}},
      {{"a", "B", "A", "b", "a"}, {"a", "A", "a", "B", "b"}},
      // Shorter and longer than the folded part, alike in it.
      {{head + "B", head, head + "a", "0123456789ABCDE", head + "A", head.substr(0, 15) + "F"},
       {"0123456789ABCDE", head, head.substr(0, 15) + "F", head + "a", head + "A", head + "B"}},
      {{head + "x\xC4" "z", head + "X\xE4" "y", head + "x\xE5", head + "x\xC4" "Y"},
       {head + "x\xE5", head + "X\xE4" "y", head + "x\xC4" "Y", head + "x\xC4" "z"}},
      {{head + "long tail b", head + "LONG TAIL A", head + "long tail a"},
       {head + "LONG TAIL A", head + "long tail a", head + "long tail b"}},
      {{"", "b", "", "a"}, {"", "", "a", "b"}},
  };
  for (const Case& c : cases) {
    ValueStack stack;
    auto list = Strings(c.texts);
    ASSERT_EQ(Call(*list, "Sort", stack), 1);
    // The first text serves as the label of a failure, so a case added here needs at least one
    // text: front() on an empty vector is undefined.
    EXPECT_EQ(Contents(*list), c.sorted) << c.texts.front();
  }
}

// Many equal texts among a few others: each stays in its place among its
// equals.
TEST(ScriptList, SortKeepsTheOrderOfManyEqualTexts) {
  Texts texts;
  // Distinct texts alike in far more than their first sixteen bytes.
  for (int i = 0; i < 2000; ++i) {
    // The number makes every text distinct even ignoring case, and it stands behind a beginning
    // longer than sixteen bytes, so the sort has to compare beyond the head to order them.
    texts.push_back(std::string(i % 2 == 0 ? "same" : "SAME") + " long shared beginning #" + std::to_string(i));
  }
  ValueStack stack;
  Texts cased;
  // The three spellings are one text ignoring case, so a sort that keeps equal texts in order must
  // return the list exactly as it was. The input is therefore also the expected result.
  for (int i = 0; i < 2000; ++i) cased.push_back(i % 3 == 0 ? "Word" : i % 3 == 1 ? "word" : "WORD");
  auto list = Strings(cased);
  ASSERT_EQ(Call(*list, "Sort", stack), 1);
  EXPECT_EQ(Contents(*list), cased);
  auto numbered = Strings(texts);
  ASSERT_EQ(Call(*numbered, "Sort", stack), 1);
  Texts sorted = Contents(*numbered);
  // Plain std::sort is enough here: no two of these texts are equal ignoring case, so just one
  // order is right. The tests with repeated texts need std::stable_sort instead.
  std::sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
    return cstr_CompareNoCase(a, b) < 0;
  });
  EXPECT_EQ(sorted, texts);
}

// Equal texts met again long after their first one, while the sort's table
// grows many times between: each joins its own, in the order they came.
TEST(ScriptList, SortJoinsEqualTextsSeenBeforeTheTableGrew) {
  Texts texts;
  for (int i = 0; i < 6000; ++i) {
    // 7919 and 1500 share no factor, so 1500 steps visit each key once and then the round repeats:
    // i = 0, 1500, 3000 and 4500 all give key 0. Each key thus comes four times, with 1499 other
    // texts in between. The largest product, about 47.5 million, fits an int.
    const int key = (i * 7919) % 1500;
    const std::string cased = i % 2 == 0 ? "Key" : "kEY";
    // Short and long texts alike: the long ones differ only past their head.
    texts.push_back(key % 2 == 0 ? cased + std::to_string(key) : "a shared beginning " + cased + std::to_string(key));
  }
  ValueStack stack;
  auto list = Strings(texts);
  ASSERT_EQ(Call(*list, "Sort", stack), 1);
  // std::stable_sort with the same case-blind comparison defines the expected order, since it
  // keeps equal elements in the order they came.
  std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
    return cstr_CompareNoCase(a, b) < 0;
  });
  EXPECT_EQ(Contents(*list), texts);
}

// A long list of nearly all distinct texts, then texts equal to earlier ones
// and to each other: each still stays in its place among its equals.
TEST(ScriptList, SortOfManyDistinctTextsKeepsTheOrderOfEqualOnesAfterThem) {
  Texts texts;
  // Every third key gets the long beginning, so both kinds of text are mixed: those told apart
  // within their first sixteen bytes and those that differ only behind them.
  const auto text = [](int key, bool upper) {
    const std::string name = (upper ? "REC" : "rec") + std::to_string(key);
    return key % 3 == 0 ? "a shared beginning longer than the head " + name : name;
  };
  // 7919 shares no factor with 20000, so each key from 0 to 19999 comes exactly once, in scattered
  // order, and this part holds no equal texts.
  for (int i = 0; i < 20000; ++i) texts.push_back(text((i * 7919) % 20000, false));
  // These run sixteen times through the keys 0 to 499, all of which the first loop has already
  // added. Odd keys come in upper case here, so the "rec1" from above must end up before its
  // sixteen "REC1". The largest product stays below 838 million and fits an int.
  for (int i = 0; i < 8000; ++i) texts.push_back(text((i * 104729) % 500, i % 2 == 1));
  ValueStack stack;
  auto list = Strings(texts);
  ASSERT_EQ(Call(*list, "Sort", stack), 1);
  std::stable_sort(texts.begin(), texts.end(), [](const std::string& a, const std::string& b) {
    return cstr_CompareNoCase(a, b) < 0;
  });
  EXPECT_EQ(Contents(*list), texts);
}

TEST(ScriptList, SortPutsLatinLettersAfterAsciiAndARingBeforeAUmlaut) {
  ValueStack stack;
  // The literals are split behind the escapes because a hex escape takes in every hex digit that
  // follows: "\xE5a" would be read as one number. Digits compare as characters, so "item10" comes
  // before "item9".
  auto list = Strings({"\xE4", "z", "\xC5" "b", "\xE5" "a", "item10", "item9"});
  ASSERT_EQ(Call(*list, "Sort", stack), 1);
  EXPECT_EQ(Contents(*list), (Texts{"item10", "item9", "z", "\xE5" "a", "\xC5" "b", "\xE4"}));
}

// The set operations on lists long enough that their look-up tables grow
// while they are filled.
TEST(ScriptList, SetOperationsOnLongLists) {
  Texts left;
  Texts right;
  // The left list holds e0 to e2999 and the right one E2000 to E4999, so they share 1000 texts
  // that differ in case alone. Or must give 3000 + 2000 = 5000 texts, Minus 2000 and And 1000.
  for (int i = 0; i < 3000; ++i) {
    left.push_back("e" + std::to_string(i));
    right.push_back("E" + std::to_string(i + 2000));
  }
  ValueStack stack;
  auto list = Strings(left);
  ASSERT_EQ(Call(*list, "Or", stack, Args(Strings(right))), 2);
  // Contents returns the texts by value, so they outlast the popped holder, which is destroyed at
  // the end of this statement.
  Texts both = Contents(static_cast<ListValueHolder&>(*stack.Pop()));
  ASSERT_EQ(both.size(), 5000U);
  EXPECT_EQ(both[2999], "e2999");
  // The first 1000 texts of the right list are found among the left ones and skipped, so the first
  // one appended is E3000, directly behind e2999.
  EXPECT_EQ(both[3000], "E3000");
  EXPECT_EQ(both.back(), "E4999");
  ASSERT_EQ(Call(*list, "Minus", stack, Args(Strings(right))), 2);
  Texts rest = Contents(static_cast<ListValueHolder&>(*stack.Pop()));
  ASSERT_EQ(rest.size(), 2000U);
  EXPECT_EQ(rest.back(), "e1999");
  ASSERT_EQ(Call(*list, "And", stack, Args(Strings(right))), 2);
  EXPECT_EQ(Contents(static_cast<ListValueHolder&>(*stack.Pop())).size(), 1000U);
}

// Elements added before the current one leave the cursor on it.
TEST(ScriptList, CursorStaysOnItsElementWhenTheListGrowsInFront) {
  ValueStack stack;
  auto list = Strings({"m", "n"});
  ASSERT_EQ(Call(*list, "GetFirst", stack), 2);
  EXPECT_EQ(PopText(stack), "m");
  // This and the ConcatFirst below move "m" from position 0 to 2. A cursor kept as a bare position
  // would then stand on "a", and GetNext would answer "b" instead of "n".
  ASSERT_EQ(Call(*list, "InsFirst", stack, Args(Text("b"))), 1);
  ASSERT_EQ(Call(*list, "ConcatFirst", stack, Args(Strings({"a"}))), 1);
  ASSERT_EQ(Call(*list, "InsLast", stack, Args(Text("z"))), 1);
  ASSERT_EQ(Call(*list, "GetNext", stack), 2);
  EXPECT_EQ(PopText(stack), "n");
  ASSERT_EQ(Call(*list, "GetPrev", stack), 2);
  EXPECT_EQ(PopText(stack), "m");
  // The walk back reaches an element added after the cursor was set, so the new elements are part
  // of the same walk.
  ASSERT_EQ(Call(*list, "GetPrev", stack), 2);
  EXPECT_EQ(PopText(stack), "b");
  EXPECT_EQ(Contents(*list), (Texts{"a", "b", "m", "n", "z"}));
}

TEST(ScriptList, ConcatMovesElementsAndIsInListIgnoresCase) {
  ValueStack stack;
  auto list = Strings({"m"});
  ASSERT_EQ(Call(*list, "ConcatLast", stack, Args(Strings({"x", "y"}))), 1);
  // The given list goes in front as a block and keeps its own order: "a", "b", "m" and not "b",
  // "a", "m" as two calls of InsFirst would leave it.
  ASSERT_EQ(Call(*list, "ConcatFirst", stack, Args(Strings({"a", "b"}))), 1);
  EXPECT_EQ(Contents(*list), (Texts{"a", "b", "m", "x", "y"}));
  ASSERT_EQ(Call(*list, "IsInList", stack, Args(Text("X"))), 2);
  EXPECT_EQ(PopText(stack), "1");
  ASSERT_EQ(Call(*list, "IsInList", stack, Args(Text(""))), 2);
  EXPECT_EQ(PopText(stack), "0");
}

TEST(ScriptList, InsLastTakesTheValueAsPushed) {
  ValueStack stack;
  auto list = Strings({});
  auto variable = Text("before");
  ASSERT_EQ(variable->CallMember("", stack, 1), 2);  // pushed as a value: a copy
  // Called directly and not through Call because the argument already lies on the stack, pushed by
  // the variable itself.
  ASSERT_EQ(list->CallMember("InsLast", stack, 0), 1);
  stack.Push(Text("after"));
  // Gives the variable a new value after the insertion. If the list shared the variable's value,
  // its element would now read "after".
  ASSERT_EQ(variable->CallMember("Constructor", stack, 0), 1);
  EXPECT_EQ(Contents(*list), Texts{"before"});
}

TEST(ScriptList, NullListRunsOnlyConstructorAndIsNull) {
  ValueStack stack;
  auto list = Strings({"a"});
  list->ReleaseValue();
  // A member refused on a null list pushes nothing, so there is no result to pop after these two
  // calls.
  EXPECT_EQ(Call(*list, "Len", stack), 0);
  EXPECT_EQ(Call(*list, "GetFirst", stack), 0);
  ASSERT_EQ(Call(*list, "IsNull", stack), 2);
  EXPECT_EQ(PopText(stack), "1");
  ASSERT_EQ(Call(*list, "Constructor", stack), 1);
  EXPECT_EQ(list->IsNull(), 0);
  // A null list copies as an empty list.
  list->ReleaseValue();
  // This differs from the object types: a null Directory or CacheItem copies as null.
  EXPECT_EQ(list->Copy()->IsNull(), 0);
}

TEST(ScriptList, TypedAnswersForTheSemanticCheck) {
  auto list = CreateValueHolder(TC_KVDOCUMENTLIST);
  // The empty member name stands for the value itself, so its type is that of the list. GetNext
  // answers the element type instead, and an unknown name gives 0.
  EXPECT_EQ(list->MemberResultType(""), TC_KVDOCUMENTLIST);
  EXPECT_EQ(list->MemberResultType("GetNext"), TC_KVDOCUMENT);
  EXPECT_EQ(list->MemberResultType("Or"), TC_KVDOCUMENTLIST);
  EXPECT_EQ(list->MemberResultType("Len"), TC_INT);
  EXPECT_EQ(list->MemberResultType("Nope"), 0);
  EXPECT_EQ(list->MemberArgTypeIs("InsLast", 1, TC_KVDOCUMENT), 1);
  // Arguments are numbered from 1 and InsLast has just one, so a question about the second answers
  // 0 even for the right type.
  EXPECT_EQ(list->MemberArgTypeIs("InsLast", 2, TC_KVDOCUMENT), 0);
  EXPECT_EQ(list->MemberArgTypeIs("Minus", 1, TC_KVDOCUMENTLIST), 1);
  EXPECT_EQ(list->MemberArgTypeIs("IsInList", 1, TC_STRING), 1);
  EXPECT_EQ(list->MemberArgCountIs("ReplaceInList", 2), 1);
  // ReplaceInList only changes StringLists.
  ValueStack stack;
  stack.Push(Text("a"));
  stack.Push(Text("b"));
  EXPECT_EQ(list->CallMember("ReplaceInList", stack, 0), 1);
}

// An ObjectBinding with fixed answers. A non-zero fails makes the attribute-file question itself
// fail, and the answer then must not be relied on.
struct NamedBinding : ObjectBinding {
  explicit NamedBinding(std::string n, int attribute = 0, int fails = 0)
      : name(std::move(n)), attribute_file(attribute), fail(fails) {}
  std::string GetName() const override { return name; }
  int IsAttributeFile(int& failed) const override {
    failed = fail;
    return attribute_file;
  }
  std::string name;
  int attribute_file;
  int fail;
};

TEST(ScriptList, PushedListsFromTheObjectModel) {
  ValueStack stack;
  BindingList items;
  items.push_back(std::make_unique<NamedBinding>("one"));
  items.push_back(std::make_unique<NamedBinding>("two"));
  // The bindings are given up to the call, and for a list of Strings their names become the
  // elements.
  ASSERT_EQ(vstack_PushObjectList(stack, std::move(items), TC_STRINGLIST, TC_STRING), 2);
  std::vector<std::string> texts;
  ASSERT_EQ(vstack_PopStringList(stack, texts), 1);
  EXPECT_EQ(texts, (Texts{"one", "two"}));
  // The type comes from the argument and not from the elements, so an empty list is still pushed
  // as a path list.
  ASSERT_EQ(vstack_PushObjectList(stack, {}, TC_KVPATHLIST, TC_KVPATH), 2);
  EXPECT_EQ(stack.Top()->TypeCode(), TC_KVPATHLIST);

  vstack_Clear(stack);
  // Only the name with a version behind ";" is dropped; the bare "dba.oaf" stays.
  ASSERT_EQ(vstack_PushStringListNoAttributeFiles(stack, {"dba.oaf;2", "dba.oaf", "x"}), 2);
  // texts still holds "one" and "two" from above, so the exact comparison below also shows that
  // the pop replaces the contents and does not append to them.
  ASSERT_EQ(vstack_PopStringList(stack, texts), 1);
  EXPECT_EQ(texts, (Texts{"dba.oaf", "x"}));

  BindingList documents;
  documents.push_back(std::make_unique<NamedBinding>("keep", 0));
  documents.push_back(std::make_unique<NamedBinding>("drop", 1));
  // This binding answers 1 but also reports failure. A document goes only when it is known to be
  // an attribute file, so this one is kept.
  documents.push_back(std::make_unique<NamedBinding>("unknown", 1, 1));
  BindingList kept = vlist_DropAttributeFiles(std::move(documents));
  ASSERT_EQ(kept.size(), 2U);
  EXPECT_EQ(kept[0]->GetName(), "keep");
  EXPECT_EQ(kept[1]->GetName(), "unknown");
}

}  // namespace

namespace {

// What the object model will install: holders of KV classes around bindings.
class FakeKvHolder : public ObjectValueHolder {
 public:
  // The type is written ::TypeCode because inside the class the plain name finds the member
  // function of that name.
  explicit FakeKvHolder(::TypeCode code) : code_(code) {}
  ::TypeCode TypeCode() const override { return code_; }
  std::unique_ptr<ValueHolder> Copy() const override {
    auto copy = std::make_unique<FakeKvHolder>(code_);
    // dynamic_cast on a null pointer gives null, so a holder without a binding copies to an empty
    // one. The copied binding takes over the name alone; its other two fields go back to 0.
    if (auto* binding = dynamic_cast<NamedBinding*>(Object())) {
      copy->SetObject(std::make_unique<NamedBinding>(binding->name));
    }
    return copy;
  }
  std::string DisplayText() const override {
    auto* binding = dynamic_cast<NamedBinding*>(Object());
    return binding != nullptr ? binding->name : std::string();
  }

 protected:
  bool Accepts(const ScriptObject& value) const override {
    return dynamic_cast<const ObjectBinding*>(&value) != nullptr;
  }

 private:
  ::TypeCode code_;
};

TEST(ScriptList, ObjectModelListsThroughAnInstalledFactory) {
  // The installed factory is shared by the whole program, so the test starts from a reset and ends
  // with one to keep its fake holders out of other tests.
  ValueFactory_ResetForTests();
  SetKvHolderFactory([](TypeCode code) -> std::unique_ptr<ValueHolder> {
    return std::make_unique<FakeKvHolder>(code);
  });
  ValueStack stack;
  BindingList versions;
  versions.push_back(std::make_unique<NamedBinding>("(p;1)"));
  versions.push_back(std::make_unique<NamedBinding>("(p;2)"));
  ASSERT_EQ(vstack_PushObjectList(stack, std::move(versions), TC_KVVERSIONLIST, TC_KVVERSION), 2);
  std::unique_ptr<ValueHolder> list = stack.Pop();
  ASSERT_EQ(list->TypeCode(), TC_KVVERSIONLIST);
  ASSERT_EQ(list->CallMember("GetLast", stack, 0), 2);
  EXPECT_EQ(stack.Top()->TypeCode(), TC_KVVERSION);
  EXPECT_EQ(stack.Pop()->DisplayText(), "(p;2)");
  // ReplaceInList leaves other list types alone.
  stack.Push(Text("(p;1)"));
  stack.Push(Text("(p;9)"));
  // "(p;1)" does equal the display text of the first element, so the unchanged list shows that the
  // list's type decides and not a failed search.
  ASSERT_EQ(list->CallMember("ReplaceInList", stack, 0), 1);
  EXPECT_EQ(Contents(static_cast<ListValueHolder&>(*list)), (Texts{"(p;1)", "(p;2)"}));
  // A binding pushed as a version, and a wrong kind of value refused.
  ASSERT_EQ(vstack_PushKVVersion(stack, std::make_unique<NamedBinding>("(p;3)")), 2);
  std::unique_ptr<ScriptObject> object;
  // Hands the binding itself over to the caller, out of its holder. The cast below may rely on its
  // class because this test pushed it.
  ASSERT_EQ(vstack_PopObject(stack, TC_KVVERSION, object), 1);
  EXPECT_EQ(static_cast<NamedBinding&>(*object).name, "(p;3)");
  // A refused push leaves the stack as it was, which the height of 0 confirms.
  EXPECT_EQ(vstack_PushKVVersion(stack, std::make_unique<ObjectListBinding>()), 0);
  EXPECT_EQ(stack.Height(), 0U);
  ValueFactory_ResetForTests();
}

}  // namespace
