// Value holders, the factory, typed pops and the value-stack frame rule.
#include <gtest/gtest.h>

#include "script/values/member_table.h"
#include "script/values/native_values.h"
#include "script/values/scalar_values.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

namespace {

// Puts any scalar kind under any type code, which lets a test store Int(42) in a TC_STRING holder.
std::unique_ptr<ValueHolder> Scalar(TypeCode code, ScalarValue value) {
  auto holder = std::make_unique<ExpressionValueHolder>(code);
  holder->SetScalar(std::move(value));
  return holder;
}

// EXPECT_EQ records a failed pop but lets the test run on. vstack_PopInt zeroes its output first,
// so the caller then gets 0 and not the initial -99.
std::int32_t PopIntOrDie(ValueStack& stack) {
  std::int32_t value = -99;
  EXPECT_EQ(vstack_PopInt(stack, value), 1);
  return value;
}

TEST(ValueFactory, MakesEveryBasicCodeAndNothingOutside) {
  // The installed factories live in one process-wide state. Without the reset, a KV factory left
  // by an earlier test would make the TC_KVVERSION check below fail.
  ValueFactory_ResetForTests();
  // 0 and 43 are the nearest codes on either side of the valid range 1 to 42.
  EXPECT_EQ(CreateValueHolder(0), nullptr);
  EXPECT_EQ(CreateValueHolder(43), nullptr);
  EXPECT_EQ(CreateValueHolder(-1), nullptr);
  // 24 is the first KV code, one past the basic range, so the basic factory ends in its default
  // case and answers null.
  EXPECT_EQ(CreateBasicValueHolder(24), nullptr);
  // KV and SV classes come from the object model's factory.
  EXPECT_EQ(CreateValueHolder(TC_KVVERSION), nullptr);
  EXPECT_EQ(CreateValueHolder(TC_SVVERSION), nullptr);
  for (TypeCode code = 1; code <= 23; ++code) {
    std::unique_ptr<ValueHolder> holder = CreateValueHolder(code);
    // ASSERT ends the test here, because the following checks dereference the holder.
    ASSERT_NE(holder, nullptr) << code;
    EXPECT_EQ(holder->TypeCode(), code);
    EXPECT_EQ(holder->TypeName(), TypeCodeName(code));
    // A fresh list holds an empty list; everything else starts null.
    EXPECT_EQ(holder->IsNull(), IsListType(code) ? 0 : 1) << code;
    EXPECT_EQ(holder->ElementTypeCode(), ListElementType(code));
  }
  // The loop compares element types with ListElementType itself, so an error there would go
  // unnoticed. These two lines check it against fixed constants.
  EXPECT_EQ(CreateValueHolder(TC_STRINGLIST)->ElementTypeCode(), TC_STRING);
  EXPECT_EQ(CreateValueHolder(TC_KVDOCVERSLIST)->ElementTypeCode(), TC_KVDOCVERS);
}

TEST(ValueFactory, InstalledKvFactoryServesKvCodes) {
  ValueFactory_ResetForTests();
  // A lambda without captures converts to the plain function pointer that HolderFactory is. The
  // kind of holder it returns does not matter here: a non-null result is enough to show that the
  // call reached the KV slot.
  SetKvHolderFactory([](TypeCode code) -> std::unique_ptr<ValueHolder> {
    return code == TC_KVPATH ? std::make_unique<NativeValueHolder>(TC_FILE) : nullptr;
  });
  EXPECT_NE(CreateValueHolder(TC_KVPATH), nullptr);
  // SV codes read their own slot, which is still empty, so the KV factory is not asked.
  EXPECT_EQ(CreateValueHolder(TC_SVALIAS), nullptr);
  // Removes the lambda again, which both proves that the reset works and keeps it from later
  // tests.
  ValueFactory_ResetForTests();
  EXPECT_EQ(CreateValueHolder(TC_KVPATH), nullptr);
}

// Both call forms must fail: the function holder is called with as_value 0 and the void holder
// with 1. A type that cannot be copied has no value to push, so the stack has to stay empty
// throughout.
TEST(ValueHolders, FunctionAndVoidCannotBeCopiedOrCalled) {
  auto function = CreateValueHolder(TC_FUNCTION);
  auto nothing = CreateValueHolder(TC_VOID);
  ValueStack stack;
  for (const char* member : {"", "IsNull", "X"}) {
    EXPECT_EQ(function->CanBeCopied(member), 0) << member;
    EXPECT_EQ(nothing->CanBeCopied(member), 0) << member;
    // The function holder answers its own code for each name, known or not, while the void holder
    // answers 0.
    EXPECT_EQ(function->MemberResultType(member), TC_FUNCTION);
    EXPECT_EQ(nothing->MemberResultType(member), 0);
    EXPECT_EQ(function->CallMember(member, stack, 0), 0);
    EXPECT_EQ(nothing->CallMember(member, stack, 1), 0);
  }
  EXPECT_EQ(stack.Height(), 0U);
}

TEST(ValueHolders, ExpressionTypesKnowConstructorAndIsNullOnly) {
  auto number = CreateValueHolder(TC_INT);
  EXPECT_EQ(number->MemberResultType("IsNull"), TC_INT);
  // An unknown member still reports the holder's own type, so a result type does not prove that a
  // member exists. HasMember below is the check for that.
  EXPECT_EQ(number->MemberResultType("Frobnicate"), TC_INT);
  EXPECT_EQ(number->MemberResultType("Constructor"), TC_VOID);
  EXPECT_EQ(number->HasMember("Frobnicate"), 0);
  EXPECT_EQ(number->HasMember("IsNull"), 1);
  EXPECT_EQ(number->MemberArgCountIs("Constructor", 1), 1);
  // Argument positions count from 1, so position 1 is the constructor's single argument.
  EXPECT_EQ(number->MemberArgTypeIs("Constructor", 1, TC_INT), 1);
  EXPECT_EQ(number->MemberArgTypeIs("Constructor", 1, TC_STRING), 0);
  EXPECT_EQ(number->IsExpressionType(), 1);
}

TEST(ValueHolders, AStringUsedAsValueIsAnIndependentCopy) {
  ValueStack stack;
  auto text = Scalar(TC_STRING, ScalarValue::String("first"));
  // as_value 1 pushes a copy and answers status 2. The assertion guards the Pop below, whose
  // result is dereferenced.
  ASSERT_EQ(text->CallMember("", stack, 1), 2);
  std::unique_ptr<ValueHolder> copy = stack.Pop();
  vstack_PushString(stack, "second");
  // The constructor takes "second" off the stack and answers 1, done without a value. If the copy
  // shared its text with the original, the original would now read "second" as well.
  ASSERT_EQ(copy->CallMember("Constructor", stack, 0), 1);
  EXPECT_EQ(copy->DisplayText(), "second");
  EXPECT_EQ(text->DisplayText(), "first");
  EXPECT_EQ(stack.Height(), 0U);
}

TEST(ValueHolders, NativePlaceholderRunsOnlyIsNullAndSetNull) {
  // Drops installed native factories, so that the five codes below give placeholders and not real
  // natives.
  ValueFactory_ResetForTests();
  ValueStack stack;
  for (TypeCode code : {TC_CACHEITEM, TC_DIRECTORY, TC_FILE, TC_MERGESTATE, TC_STRINGTREE}) {
    auto holder = CreateValueHolder(code);
    // IsNull pushes its answer and so returns 2. SetNull below pushes nothing and returns 1, and
    // the failing names return 0.
    ASSERT_EQ(holder->CallMember("IsNull", stack, 0), 2);
    EXPECT_EQ(PopIntOrDie(stack), 1);
    EXPECT_EQ(holder->CallMember("SetNull", stack, 0), 1);
    EXPECT_EQ(holder->CallMember("isnull", stack, 0), 0);  // names are case-sensitive
    EXPECT_EQ(holder->CallMember("Exists", stack, 0), 0);
    EXPECT_EQ(stack.Height(), 0U);
  }
  // These sizes change with the member tables: adding or removing a native member means updating
  // the matching number here.
  EXPECT_EQ(NativeMemberTable(TC_FILE).size(), 24U);
  EXPECT_EQ(NativeMemberTable(TC_DIRECTORY).size(), 11U);
  EXPECT_EQ(NativeMemberTable(TC_STRINGTREE).size(), 15U);
  EXPECT_EQ(NativeMemberTable(TC_CACHEITEM).size(), 8U);
  EXPECT_EQ(NativeMemberTable(TC_MERGESTATE).size(), 20U);
  EXPECT_EQ(MemberResultType("GetNode", NativeMemberTable(TC_FILE)), TC_STRING);
  EXPECT_EQ(MemberArgTypeIs("CopyToMe", 1, TC_FILE, NativeMemberTable(TC_FILE)), 1);
  EXPECT_EQ(MemberArgTypeIs("CopyToMe", 5, TC_FILE, NativeMemberTable(TC_FILE)), 0);
}

// The cases all sit in TC_STRING holders while their scalars differ in kind, so the pop has to
// format by the scalar and not by the holder's code. Floats come out with six decimals: 1.5 gives
// "1.500000".
TEST(ValueStack, PopStringFormatsEveryExpressionValue) {
  struct Case {
    ScalarValue value;
    const char* text;
  } cases[] = {
      {ScalarValue::Int(42), "42"},
      {ScalarValue::Int(-7), "-7"},
      {ScalarValue::Float(1.5F), "1.500000"},
      {ScalarValue::String("it's"), "it's"},
      {ScalarValue::Bool(true), "TRUE"},
  };
  ValueStack stack;
  for (const Case& c : cases) {
    stack.Push(Scalar(TC_STRING, c.value));
    // The old content shows that the pop replaces the text and does not append to it.
    std::string text = "junk";
    EXPECT_EQ(vstack_PopString(stack, text), 1);
    EXPECT_EQ(text, c.text);
  }
}

// Sends each scalar through an expression node and back. The results are compared as text, so
// Int(-3) must read "-3" before the trip, after it, and from the node itself.
TEST(ValueHolders, ScalarsTravelToAndFromExpressionValues) {
  for (const ScalarValue& value : {ScalarValue::Int(-3), ScalarValue::Float(2.5F),
                                   ScalarValue::String("t"), ScalarValue::Bool(true)}) {
    ExprPtr node = ScalarToExpr(value);
    std::optional<ScalarValue> back = ScalarFromExpr(node.get());
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(ScalarToText(*back), ScalarToText(value));
    EXPECT_EQ(ScalarToText(value), expr_ToText(node.get()));
  }
  // A name is not a constant, so it yields no scalar. A null node is accepted and gives the same
  // answer.
  ExprPtr name = expr_NewName("x", nullptr);
  EXPECT_FALSE(ScalarFromExpr(name.get()).has_value());
  EXPECT_FALSE(ScalarFromExpr(nullptr).has_value());
}

// Checks each typed pop against an empty stack and then against values of the wrong type. The
// pushes are not cleaned up between the steps, so the final height of 0 holds only if each failing
// pop consumed its value.
TEST(ValueStack, TypedPopsFailOnEmptyStackAndWrongType) {
  ValueStack stack;
  std::string text;
  std::int32_t number = 0;
  std::unique_ptr<ScriptObject> object;
  std::vector<std::string> texts;
  EXPECT_EQ(vstack_PopString(stack, text), 0);
  EXPECT_EQ(vstack_PopInt(stack, number), 0);
  EXPECT_EQ(vstack_PopObject(stack, TC_STRINGLIST, object), 0);
  EXPECT_EQ(vstack_PopStringList(stack, texts), 0);
  EXPECT_EQ(vstack_Pop(stack), nullptr);

  stack.Push(CreateValueHolder(TC_STRINGLIST));
  EXPECT_EQ(vstack_PopString(stack, text), 0);  // a list is no text
  vstack_PushString(stack, "12");
  EXPECT_EQ(vstack_PopInt(stack, number), 0);  // no conversion from text
  vstack_PushInt(stack, 3);
  EXPECT_EQ(vstack_PopObject(stack, TC_STRINGLIST, object), 0);
  // Both codes make list holders, so the exact comparison of type codes is what tells them apart.
  stack.Push(CreateValueHolder(TC_KVPATHLIST));
  EXPECT_EQ(vstack_PopStringList(stack, texts), 0);  // another list type
  stack.Push(CreateValueHolder(TC_INT));             // a null int
  EXPECT_EQ(vstack_PopInt(stack, number), 0);
  stack.Push(CreateValueHolder(TC_FUNCTION));
  EXPECT_EQ(vstack_PopString(stack, text), 0);
  auto null_list = CreateValueHolder(TC_STRINGLIST);
  // A new list holder starts with an empty list and is not null. Releasing the value is what makes
  // it a null list, which the pop must refuse.
  null_list->ReleaseValue();
  stack.Push(std::move(null_list));
  EXPECT_EQ(vstack_PopStringList(stack, texts), 0);
  stack.Push(Scalar(TC_FLOAT, ScalarValue::Float(2.0F)));
  EXPECT_EQ(vstack_PopInt(stack, number), 0);  // no silent truncation
  // Every failing pop still took its value: nothing is left over.
  EXPECT_EQ(stack.Height(), 0U);
  // A null String is the empty text.
  stack.Push(CreateValueHolder(TC_STRING));
  // Starts non-empty so that the check below can tell a cleared text from an untouched one.
  text = "x";
  EXPECT_EQ(vstack_PopString(stack, text), 1);
  EXPECT_EQ(text, "");
}

// Covers two ways a call can fail: too few values on the stack, where nothing is popped, and a
// value of the wrong type, where the argument is used up. In neither case may the call reach below
// its own arguments.
TEST(ValueStack, MembersWithMissingArgumentsFailWithoutTouchingTheCaller) {
  ValueStack stack;
  auto list = CreateValueHolder(TC_STRINGLIST);
  auto text = CreateValueHolder(TC_STRING);
  EXPECT_EQ(list->CallMember("InsLast", stack, 0), 0);
  EXPECT_EQ(list->CallMember("ReplaceInList", stack, 0), 0);
  EXPECT_EQ(text->CallMember("Constructor", stack, 0), 0);
  // One value of the caller below a member that wants two: the member fails
  // and the caller's value stays.
  vstack_PushString(stack, "caller");
  EXPECT_EQ(list->CallMember("ReplaceInList", stack, 0), 0);
  EXPECT_EQ(stack.Height(), 1U);
  // A wrong-typed argument fails and is consumed; the value below stays.
  vstack_PushInt(stack, 5);
  EXPECT_EQ(list->CallMember("InsLast", stack, 0), 0);
  EXPECT_EQ(stack.Height(), 1U);
  // Length 0 shows that the refused InsLast added nothing. Len pushes its result above the
  // caller's string, and the next line pops it.
  EXPECT_EQ(list->CallMember("Len", stack, 0), 2);
  EXPECT_EQ(PopIntOrDie(stack), 0);
}

// The string "below" stays at the bottom through the blocks, standing for a value of the caller
// that no frame may remove.
TEST(ValueStackFrame, CloseGivesExactlyWhatTheStatusPromises) {
  ValueStack stack;
  vstack_PushString(stack, "below");
  vstack_PushInt(stack, 1);  // the callee's one argument
  {
    ValueStackFrame frame(stack, 1);
    EXPECT_TRUE(frame.ArgumentsPresent());
    // The base is the height less the arguments: 2 values on the stack minus 1 argument gives 1.
    EXPECT_EQ(frame.Base(), 1U);
    vstack_PushInt(stack, 2);  // argument left unpopped and two results
    vstack_PushInt(stack, 3);
    // Status 2 promises exactly one value, but three lie above the base: the arguments 1, 2 and 3.
    // Close turns the status into 0 and cuts the stack back to height 1.
    EXPECT_EQ(frame.Close(2), 0);
  }
  EXPECT_EQ(stack.Height(), 1U);
  {
    ValueStackFrame frame(stack, 0);
    vstack_PushInt(stack, 4);
    EXPECT_EQ(frame.Close(1), 1);  // done without a value: the push is undone
  }
  EXPECT_EQ(stack.Height(), 1U);
  {
    ValueStackFrame frame(stack, 0);
    vstack_PushInt(stack, 5);
    // Exactly one value lies above the base, which matches status 2, so it is kept for the caller.
    EXPECT_EQ(frame.Close(2), 2);
  }
  EXPECT_EQ(PopIntOrDie(stack), 5);
  {
    // The frame's destructor does the clean-up when Close is not reached, so a callee may return
    // early without leaving values behind.
    ValueStackFrame frame(stack, 0);
    vstack_PushInt(stack, 6);
    // left without Close: an early return
  }
  EXPECT_EQ(stack.Height(), 1U);
  {
    // Only "below" is on the stack, so three arguments cannot be there.
    ValueStackFrame frame(stack, 3);
    EXPECT_FALSE(frame.ArgumentsPresent());
    EXPECT_EQ(frame.Close(0), 0);
  }
}

// SplitFirstName cuts at the first dot and LastNamePart at the last. Without a dot both answer 0
// and put the whole text into their last output.
TEST(MemberTables, DottedNames) {
  std::string head;
  std::string rest;
  EXPECT_EQ(SplitFirstName("a.b.c", head, rest), 1);
  EXPECT_EQ(head, "a");
  EXPECT_EQ(rest, "b.c");
  EXPECT_EQ(SplitFirstName("abc", head, rest), 0);
  EXPECT_EQ(rest, "abc");
  std::string last;
  EXPECT_EQ(LastNamePart("a.b.c", last), 1);
  EXPECT_EQ(last, "c");
  EXPECT_EQ(LastNamePart("abc", last), 0);
  EXPECT_EQ(last, "abc");
  // A leading dot has no name before it, so it does not count as a separator and the text comes
  // back whole.
  EXPECT_EQ(LastNamePart(".abc", last), 0);
  EXPECT_EQ(last, ".abc");
}

}  // namespace
