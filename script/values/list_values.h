// The thirteen script list types (codes 11 to 23): one holder class with the
// same 20 members for all, differing only in type code, name and element
// type. A list holder starts with an empty list, not a null value.
#pragma once

#include <memory>

#include "script/values/object_list.h"
#include "script/values/value_holder.h"

// The stored table of the 20 list members (element and list types are
// written void there; the holder answers the typed ones).
MemberTable ListMemberTable();

class ListValueHolder : public ObjectValueHolder {
 public:
  explicit ListValueHolder(::TypeCode code);

  ::TypeCode TypeCode() const override { return code_; }
  ::TypeCode ElementTypeCode() const override;
  std::unique_ptr<ValueHolder> Copy() const override;
  ::TypeCode MemberResultType(std::string_view member) const override;
  int MemberArgTypeIs(std::string_view member, int position, ::TypeCode type) const override;

  ObjectListBinding* List() const { return static_cast<ObjectListBinding*>(value_.get()); }

 protected:
  bool Accepts(const ScriptObject& value) const override;
  // Only Constructor and IsNull run on a null list.
  int NullCallableLimit() const override { return 2; }
  int Dispatch(const MemberEntry& entry, ValueStack& stack) override;

 private:
  int PushElementCopy(ValueStack& stack, const ValueHolder* element) const;
  // Pops a list of this list's own type: 1 with it (null for a null list).
  int PopOwnList(ValueStack& stack, std::unique_ptr<ObjectListBinding>& out) const;

  ::TypeCode code_;
};
