#include "script/values/list_values.h"

#include "script/values/member_codes.h"
#include "script/values/scalar_values.h"
#include "script/values/value_factory.h"
#include "script/values/value_stack.h"

namespace {

constexpr ::TypeCode S = TC_STRING;
constexpr ::TypeCode I = TC_INT;
constexpr ::TypeCode V = TC_VOID;

// The codes of the list members, in the order of the rows below.
enum ListMember {
  kConstructor = 1,
  kIsNull,
  kGetFirst,
  kGetNext,
  kGetLast,
  kGetPrev,
  kLen,
  kInsLast,
  kInsFirst,
  kClear,
  kIsInList,
  kConcatFirst,
  kConcatLast,
  kReverse,
  kOr,
  kAnd,
  kMinus,
  kRemoveFromList,
  kReplaceInList,
  kSort,
};

constexpr MemberEntry kListMembers[] = {
    {"Constructor", kConstructor, 0, V, {}},
    {"IsNull", kIsNull, 0, I, {}},
    {"GetFirst", kGetFirst, 0, V, {}},
    {"GetNext", kGetNext, 0, V, {}},
    {"GetLast", kGetLast, 0, V, {}},
    {"GetPrev", kGetPrev, 0, V, {}},
    {"Len", kLen, 0, I, {}},
    {"InsLast", kInsLast, 1, V, {V}},
    {"InsFirst", kInsFirst, 1, V, {V}},
    {"Clear", kClear, 0, V, {}},
    {"IsInList", kIsInList, 1, I, {S}},
    {"ConcatFirst", kConcatFirst, 1, V, {V}},
    {"ConcatLast", kConcatLast, 1, V, {V}},
    {"Reverse", kReverse, 0, V, {}},
    {"Or", kOr, 1, V, {V}},
    {"And", kAnd, 1, V, {V}},
    {"Minus", kMinus, 1, V, {V}},
    {"RemoveFromList", kRemoveFromList, 1, V, {S}},
    {"ReplaceInList", kReplaceInList, 2, V, {S, S}},
    {"Sort", kSort, 0, V, {}},
};
static_assert(RowsInCodeOrder(kListMembers), "a row without its code, or out of the code order");

}  // namespace

MemberTable ListMemberTable() { return kListMembers; }

ListValueHolder::ListValueHolder(::TypeCode code) : ObjectValueHolder(kListMembers), code_(code) {
  value_ = std::make_unique<ObjectListBinding>();
}

::TypeCode ListValueHolder::ElementTypeCode() const { return ListElementType(code_); }

bool ListValueHolder::Accepts(const ScriptObject& value) const {
  return dynamic_cast<const ObjectListBinding*>(&value) != nullptr;
}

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
  if (member.empty()) return code_;
  const MemberEntry* entry = FindMember(member, Members());
  if (entry == nullptr) return 0;
  if (entry->code >= kGetFirst && entry->code <= kGetPrev) return ElementTypeCode();
  if (entry->code >= kOr && entry->code <= kMinus) return code_;
  return entry->result;
}

int ListValueHolder::MemberArgTypeIs(std::string_view member, int position,
                                     ::TypeCode type) const {
  const MemberEntry* entry = FindMember(member, Members());
  if (entry == nullptr) return 0;
  switch (entry->code) {
    case kInsLast:
    case kInsFirst:
      return position == 1 && type == ElementTypeCode() ? 1 : 0;
    case kConcatFirst:
    case kConcatLast:
    case kOr:
    case kAnd:
    case kMinus:
      return position == 1 && type == code_ ? 1 : 0;
    default:
      return ValueHolder::MemberArgTypeIs(member, position, type);
  }
}

int ListValueHolder::PushElementCopy(ValueStack& stack, const ValueHolder* element) const {
  std::unique_ptr<ValueHolder> pushed =
      element != nullptr ? element->Copy() : CreateValueHolder(ElementTypeCode());
  return vstack_Push(stack, std::move(pushed));
}

int ListValueHolder::PopOwnList(ValueStack& stack, std::unique_ptr<ObjectListBinding>& out) const {
  std::unique_ptr<ScriptObject> object;
  if (vstack_PopObject(stack, code_, object) == 0) return 0;
  out.reset(static_cast<ObjectListBinding*>(object.release()));
  return 1;
}

int ListValueHolder::Dispatch(const MemberEntry& entry, ValueStack& stack) {
  ObjectListBinding* list = List();
  switch (entry.code) {
    case kConstructor:
    case kClear:
      value_ = std::make_unique<ObjectListBinding>();
      return 1;
    case kIsNull:
      return vstack_PushInt(stack, list == nullptr ? 1 : 0);
    case kGetFirst:
      return PushElementCopy(stack, list->First());
    case kGetNext:
      return PushElementCopy(stack, list->Next());
    case kGetLast:
      return PushElementCopy(stack, list->Last());
    case kGetPrev:
      return PushElementCopy(stack, list->Prev());
    case kLen:
      return vstack_PushInt(stack, static_cast<std::int32_t>(list->Count()));
    case kInsLast:
    case kInsFirst: {
      // The very holder the caller pushed (already a copy) goes in, but
      // only when it is of the list's element type.
      std::unique_ptr<ValueHolder> element = vstack_Pop(stack);
      if (element == nullptr || element->TypeCode() != ElementTypeCode()) return 0;
      if (entry.code == kInsLast) {
        list->Append(std::move(element));
      } else {
        list->Prepend(std::move(element));
      }
      return 1;
    }
    case kIsInList: {
      std::string text;
      if (vstack_PopString(stack, text) == 0) return 0;
      return vstack_PushInt(stack, vlist_ContainsText(list, text));
    }
    case kConcatFirst:
    case kConcatLast: {
      std::unique_ptr<ObjectListBinding> other;
      if (PopOwnList(stack, other) == 0) return 0;
      if (entry.code == kConcatFirst) {
        vlist_ConcatFirst(list, std::move(other));
      } else {
        vlist_ConcatLast(list, std::move(other));
      }
      return 1;
    }
    case kReverse:
      value_ = vlist_Reverse(std::unique_ptr<ObjectListBinding>(
          static_cast<ObjectListBinding*>(value_.release())));
      return 1;
    case kOr:
    case kAnd:
    case kMinus: {
      std::unique_ptr<ObjectListBinding> other;
      if (PopOwnList(stack, other) == 0) return 0;
      std::unique_ptr<ObjectListBinding> result =
          entry.code == kOr    ? vlist_Union(list, other.get())
          : entry.code == kAnd ? vlist_Intersection(list, other.get())
                               : vlist_Difference(list, other.get());
      auto holder = std::make_unique<ListValueHolder>(code_);
      holder->value_ = std::move(result);
      return vstack_Push(stack, std::move(holder));
    }
    case kRemoveFromList: {
      std::string text;
      if (vstack_PopString(stack, text) == 0) return 0;
      value_ = vlist_RemoveFirstText(
          std::unique_ptr<ObjectListBinding>(static_cast<ObjectListBinding*>(value_.release())),
          text);
      return 1;
    }
    case kReplaceInList: {
      std::string new_text;
      std::string old_text;
      if (vstack_PopString(stack, new_text) == 0 || vstack_PopString(stack, old_text) == 0) {
        return 0;
      }
      vlist_ReplaceText(list, code_, old_text, new_text);
      return 1;
    }
    case kSort:
      value_ = vlist_Sort(std::unique_ptr<ObjectListBinding>(
          static_cast<ObjectListBinding*>(value_.release())));
      return 1;
    default:
      return 0;
  }
}

int vstack_PushObjectList(ValueStack& stack, BindingList source, ::TypeCode list_type,
                          ::TypeCode element_type) {
  if (!IsListType(list_type)) return 0;
  auto list = std::make_unique<ListValueHolder>(list_type);
  for (auto& binding : source) {
    if (binding == nullptr) continue;
    if (element_type == TC_STRING) {
      auto text = std::make_unique<ExpressionValueHolder>(TC_STRING);
      text->SetScalar(ScalarValue::String(binding->GetName()));
      binding.reset();
      list->List()->Append(std::move(text));
      continue;
    }
    std::unique_ptr<ValueHolder> holder = CreateValueHolder(element_type);
    auto* object_holder = dynamic_cast<ObjectValueHolder*>(holder.get());
    if (object_holder == nullptr || object_holder->SetObject(std::move(binding)) == 0) return 0;
    list->List()->Append(std::move(holder));
  }
  return vstack_Push(stack, std::move(list));
}
