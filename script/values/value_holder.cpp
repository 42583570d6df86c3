/*
 * Runs member calls on object values for the holder classes that derive from ObjectValueHolder.
 * CallMember either pushes a copy or looks up the member, checks null and arguments, and hands
 * over to the virtual Dispatch inside a stack frame. Derived classes add their members in Dispatch
 * and fall back to the one here for IsNull and SetNull.
 */
#include "script/values/value_holder.h"

#include "script/values/member_codes.h"
#include "script/values/value_stack.h"

::TypeCode ValueHolder::MemberResultType(std::string_view member) const {
  if (member.empty()) return TypeCode();
  return ::MemberResultType(member, members_);
}

int ValueHolder::CallMember(std::string_view, ValueStack&, int) { return 0; }

int ObjectValueHolder::SetObject(std::unique_ptr<ScriptObject> value) {
  // A refused value is destroyed with the parameter, and the value already held stays.
  if (value != nullptr && !Accepts(*value)) return 0;
  value_ = std::move(value);
  return 1;
}

int ObjectValueHolder::CallMember(std::string_view member, ValueStack& stack, int as_value) {
  // Comes before the null check, so a null value can be copied and passed too.
  if (as_value != 0) {
    std::unique_ptr<ValueHolder> copy = Copy();
    if (copy == nullptr) return 0;
    return vstack_Push(stack, std::move(copy));
  }
  const MemberEntry* entry = FindMember(member, Members());
  if (entry == nullptr) return 0;
  if (value_ == nullptr && entry->code > NullCallableLimit()) return 0;
  // The frame must be made before Dispatch pops anything, because it works out its base from the
  // current height and the argument count.
  ValueStackFrame frame(stack, entry->arg_count);
  if (!frame.ArgumentsPresent()) return frame.Close(0);
  return frame.Close(Dispatch(*entry, stack));
}

int ObjectValueHolder::Dispatch(const MemberEntry& entry, ValueStack& stack) {
  switch (entry.code) {
    case object_member::IsNull:
      return vstack_PushInt(stack, value_ == nullptr ? 1 : 0);
    case object_member::SetNull:
      ReleaseValue();
      return 1;
    default:
      return 0;
  }
}
