/*
 * Implements the holder behind the script's list values and the helper that turns native bindings
 * into such a list. A member call ends in Dispatch, which pops its arguments from the value stack,
 * works on the ObjectListBinding in value_ and pushes the result, if there is one; it answers 1
 * when done and 0 on failure. The type queries work from code_, so one member table serves lists
 * of different element types. Elements leave a list as copies and enter it by transfer of
 * ownership, so list and stack do not share a holder.
 */
#include "script/values/list_values.h"

#include "script/values/member_codes.h"
#include "script/values/scalar_values.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

namespace {

namespace list_member {

// member_list.inc reads this macro, so it must be defined before the include. The enum and kRows
// land in the enclosing namespace, which keeps these codes apart from those of other classes.
#define MEMBER_LIST "script/values/members/list.def"
#include "script/values/member_list.inc"
static_assert(RowsInCodeOrder(kRows), "a row without its code, or out of the code order");

}  // namespace list_member

}  // namespace

MemberTable ListMemberTable() { return list_member::kRows; }

ListValueHolder::ListValueHolder(::TypeCode code) : ObjectValueHolder(list_member::kRows), code_(code) {
  value_ = std::make_unique<ObjectListBinding>();
}

::TypeCode ListValueHolder::ElementTypeCode() const { return ListElementType(code_); }

// List() casts value_ without a check of its own, so an object of another class has to be refused
// here.
bool ListValueHolder::Accepts(const ScriptObject& value) const {
  return dynamic_cast<const ObjectListBinding*>(&value) != nullptr;
}

// The new list owns fresh element copies, not the originals. An element whose Copy gives null is
// left out: three elements with one of that kind give a list of two.
std::unique_ptr<ValueHolder> ListValueHolder::Copy() const {
  auto copy = std::make_unique<ListValueHolder>(code_);
  if (const ObjectListBinding* list = List(); list != nullptr) {
    for (const auto& element : list->Items()) {
      if (auto element_copy = element->Copy(); element_copy != nullptr) {
        copy->List()->Append(std::move(element_copy));
      }
    }
  }
  return copy;
}

::TypeCode ListValueHolder::MemberResultType(std::string_view member) const {
  // An empty member name asks for the type of the value itself.
  if (member.empty()) return code_;
  const MemberEntry* entry = FindMember(member, Members());
  if (entry == nullptr) return 0;
  // These two tests are ranges of codes: GetFirst to GetPrev give an element, Or to Minus give a
  // list of this same type. A member added between those bounds in the list file would silently
  // take on that result type.
  if (entry->code >= list_member::GetFirst && entry->code <= list_member::GetPrev) return ElementTypeCode();
  if (entry->code >= list_member::Or && entry->code <= list_member::Minus) return code_;
  return entry->result;
}

int ListValueHolder::MemberArgTypeIs(std::string_view member, int position,
                                     ::TypeCode type) const {
  const MemberEntry* entry = FindMember(member, Members());
  if (entry == nullptr) return 0;
  // Members that take an element or a whole list are checked against this holder's own types, and
  // only position 1 can match. The others are answered by the base class.
  switch (entry->code) {
    case list_member::InsLast:
    case list_member::InsFirst:
      return position == 1 && type == ElementTypeCode() ? 1 : 0;
    case list_member::ConcatFirst:
    case list_member::ConcatLast:
    case list_member::Or:
    case list_member::And:
    case list_member::Minus:
      return position == 1 && type == code_ ? 1 : 0;
    default:
      return ValueHolder::MemberArgTypeIs(member, position, type);
  }
}

// Without an element, a new holder of the element type is pushed instead, so the script still
// receives a value of the type MemberResultType announced.
int ListValueHolder::PushElementCopy(ValueStack& stack, const ValueHolder* element) const {
  std::unique_ptr<ValueHolder> pushed =
      element != nullptr ? element->Copy() : CreateValueHolder(ElementTypeCode());
  return vstack_Push(stack, std::move(pushed));
}

int ListValueHolder::PopOwnList(ValueStack& stack, std::unique_ptr<ObjectListBinding>& out) const {
  std::unique_ptr<ScriptObject> object;
  if (vstack_PopObject(stack, code_, object) == 0) return 0;
  // The cast relies on the pop having matched code_. Ownership passes from object to out, and a
  // null object simply leaves out null.
  out.reset(static_cast<ObjectListBinding*>(object.release()));
  return 1;
}

int ListValueHolder::Dispatch(const MemberEntry& entry, ValueStack& stack) {
  // This pointer is stale once a case below replaces or releases value_, so such a case must not
  // use it afterwards.
  ObjectListBinding* list = List();
  switch (entry.code) {
    case list_member::Constructor:
    case list_member::Clear:
      value_ = std::make_unique<ObjectListBinding>();
      return 1;
    case list_member::IsNull:
      return vstack_PushInt(stack, list == nullptr ? 1 : 0);
    case list_member::GetFirst:
      return PushElementCopy(stack, list->First());
    case list_member::GetNext:
      return PushElementCopy(stack, list->Next());
    case list_member::GetLast:
      return PushElementCopy(stack, list->Last());
    case list_member::GetPrev:
      return PushElementCopy(stack, list->Prev());
    case list_member::Len:
      return vstack_PushInt(stack, static_cast<std::int32_t>(list->Count()));
    case list_member::InsLast:
    case list_member::InsFirst: {
      // The very holder the caller pushed (already a copy) goes in, but
      // only when it is of the list's element type.
      std::unique_ptr<ValueHolder> element = vstack_Pop(stack);
      // A refused element is already off the stack and is destroyed on return; the list stays
      // unchanged.
      if (element == nullptr || element->TypeCode() != ElementTypeCode()) return 0;
      if (entry.code == list_member::InsLast) {
        list->Append(std::move(element));
      } else {
        list->Prepend(std::move(element));
      }
      return 1;
    }
    case list_member::IsInList: {
      std::string text;
      if (vstack_PopString(stack, text) == 0) return 0;
      return vstack_PushInt(stack, vlist_ContainsText(list, text));
    }
    case list_member::ConcatFirst:
    case list_member::ConcatLast: {
      std::unique_ptr<ObjectListBinding> other;
      if (PopOwnList(stack, other) == 0) return 0;
      if (entry.code == list_member::ConcatFirst) {
        vlist_ConcatFirst(list, std::move(other));
      } else {
        vlist_ConcatLast(list, std::move(other));
      }
      return 1;
    }
    case list_member::Reverse:
      // The helper takes the list over: release() empties value_ first, and the list that comes
      // back becomes the new value. RemoveFromList and Sort work the same way.
      value_ = vlist_Reverse(std::unique_ptr<ObjectListBinding>(
          static_cast<ObjectListBinding*>(value_.release())));
      return 1;
    case list_member::Or:
    case list_member::And:
    case list_member::Minus: {
      std::unique_ptr<ObjectListBinding> other;
      if (PopOwnList(stack, other) == 0) return 0;
      // This list is the left operand and the popped one the right, an order that matters for
      // Minus. Both are only lent to the helper; other is freed when the case ends.
      std::unique_ptr<ObjectListBinding> result =
          entry.code == list_member::Or    ? vlist_Union(list, other.get())
          : entry.code == list_member::And ? vlist_Intersection(list, other.get())
                               : vlist_Difference(list, other.get());
      // The result goes into a holder of its own, so the script gets a new list and value_ is not
      // replaced.
      auto holder = std::make_unique<ListValueHolder>(code_);
      holder->value_ = std::move(result);
      return vstack_Push(stack, std::move(holder));
    }
    case list_member::RemoveFromList: {
      std::string text;
      if (vstack_PopString(stack, text) == 0) return 0;
      value_ = vlist_RemoveFirstText(
          std::unique_ptr<ObjectListBinding>(static_cast<ObjectListBinding*>(value_.release())),
          text);
      return 1;
    }
    case list_member::ReplaceInList: {
      std::string new_text;
      std::string old_text;
      // The last argument lies on top of the stack, so the new text is popped before the old one.
      if (vstack_PopString(stack, new_text) == 0 || vstack_PopString(stack, old_text) == 0) {
        return 0;
      }
      vlist_ReplaceText(list, code_, old_text, new_text);
      return 1;
    }
    case list_member::Sort:
      value_ = vlist_Sort(std::unique_ptr<ObjectListBinding>(
          static_cast<ObjectListBinding*>(value_.release())));
      return 1;
    default:
      return 0;
  }
}

// Takes the bindings over by value, so they are used up even when the call fails. Null bindings
// are skipped: three bindings with a null in the middle give a list of two.
int vstack_PushObjectList(ValueStack& stack, BindingList source, ::TypeCode list_type,
                          ::TypeCode element_type) {
  if (!IsListType(list_type)) return 0;
  auto list = std::make_unique<ListValueHolder>(list_type);
  for (auto& binding : source) {
    if (binding == nullptr) continue;
    // A string list keeps only each binding's name. The binding itself is freed at once, before
    // the text is appended.
    if (element_type == TC_STRING) {
      auto text = std::make_unique<ExpressionValueHolder>(TC_STRING);
      text->SetScalar(ScalarValue::String(binding->GetName()));
      binding.reset();
      list->List()->Append(std::move(text));
      continue;
    }
    std::unique_ptr<ValueHolder> holder = CreateValueHolder(element_type);
    auto* object_holder = dynamic_cast<ObjectValueHolder*>(holder.get());
    // One binding that its holder refuses fails the whole call: the partly built list is dropped
    // and nothing is pushed.
    if (object_holder == nullptr || object_holder->SetObject(std::move(binding)) == 0) return 0;
    list->List()->Append(std::move(holder));
  }
  return vstack_Push(stack, std::move(list));
}
