// Room script/values: what scripts compute with: value holders, the value stack,
// scalars, lists and the natives behind File, Directory, StringTree and the others.
//
// Script values. Every svx value at run time is a ValueHolder: it holds the
// value (or nothing: a null value) and describes its type through its
// TypeCode and member table. The interpreter never looks into a value; it
// asks the holder for texts and types and acts on it only through
// CallMember, whose statuses are
//   0  failure: the call did not happen or failed, nothing was pushed;
//   1  done, no value pushed;
//   2  done, exactly one value pushed.
// Arguments travel on the ValueStack (value_stack.h): the caller pushes them
// in order, the callee pops them last first. Whoever pops a holder owns it.
//
// Life of a holder: made null by CreateValueHolder (a list holder starts with
// an empty list), filled by Constructor or SetObject/SetScalar, emptied by
// SetNull or ReleaseValue, and its value is destroyed with it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "script/values/member_table.h"
#include "script/lexing/type_code.h"

class ValueStack;

// Base of every native value an object holder owns: lists, the natives of
// File, Directory, StringTree, CacheItem and MergeState, and the bindings of
// the object model.
class ScriptObject {
 public:
  virtual ~ScriptObject() = default;
};

// Inside holder classes the type is written ::TypeCode: the member function
// TypeCode() hides the type's name there.
class ValueHolder {
 public:
  virtual ~ValueHolder() = default;
  ValueHolder(const ValueHolder&) = delete;
  ValueHolder& operator=(const ValueHolder&) = delete;

  // Destroys the value; the holder is null afterwards.
  virtual void ReleaseValue() {}
  // A new holder of the same type with a copy of the value (a null value
  // copies as null, a null list as an empty list); null when the type cannot
  // be copied.
  virtual std::unique_ptr<ValueHolder> Copy() const { return nullptr; }
  // Whether the member (empty: the value itself) may be copied or passed.
  virtual int CanBeCopied(std::string_view member) const { return member.empty() ? 1 : 0; }
  virtual ::TypeCode MemberResultType(std::string_view member) const;
  virtual std::string TypeName() const { return std::string(TypeCodeName(TypeCode())); }
  // Only String, int and float (and the object model's classes) have one.
  virtual std::string DisplayText() const { return {}; }
  // The text lists compare and search elements by.
  virtual std::string ComparisonText() const { return DisplayText(); }
  virtual ::TypeCode TypeCode() const = 0;
  virtual ::TypeCode ElementTypeCode() const { return 0; }
  // The member-call protocol above. as_value = 1 pushes a copy of the value
  // (every type but Function and void) and ignores the member name.
  virtual int CallMember(std::string_view member, ValueStack& stack, int as_value);
  virtual int HasMember(std::string_view member) const { return MemberExists(member, members_); }
  virtual int MemberArgCountIs(std::string_view member, int n) const {
    return ::MemberArgCountIs(member, n, members_);
  }
  virtual int MemberArgTypeIs(std::string_view member, int position, ::TypeCode type) const {
    return ::MemberArgTypeIs(member, position, type, members_);
  }
  virtual int IsExpressionType() const { return 0; }
  // KVAttribute, KVDocVersAttr and KVServer must be declared with arguments.
  virtual int NeedsConstructor() const { return 0; }
  virtual int IsNull() const = 0;

  MemberTable Members() const { return members_; }

 protected:
  explicit ValueHolder(MemberTable members = {}) : members_(members) {}

 private:
  MemberTable members_;
};

// The holders of object values (natives, lists, object-model bindings). They
// share the call frame: an unknown member answers 0; on a null value only
// the members up to NullCallableLimit() run; the arguments are checked to be
// on the stack and the stack is put back to what the status promises.
class ObjectValueHolder : public ValueHolder {
 public:
  void ReleaseValue() override { value_.reset(); }
  int IsNull() const override { return value_ == nullptr ? 1 : 0; }
  int CallMember(std::string_view member, ValueStack& stack, int as_value) override;

  // Gives the holder a value it owns. A value of a kind the holder cannot
  // hold is destroyed and 0 answered; null makes the holder null (1).
  virtual int SetObject(std::unique_ptr<ScriptObject> value);
  // Detaches the value (the holder becomes null); the caller owns it.
  std::unique_ptr<ScriptObject> TakeObject() { return std::move(value_); }
  ScriptObject* Object() const { return value_.get(); }

 protected:
  using ValueHolder::ValueHolder;
  // Whether a value of this dynamic kind belongs in this holder.
  virtual bool Accepts(const ScriptObject& value) const = 0;
  // Members with codes up to this run on a null value: Constructor, IsNull
  // and SetNull for most object types.
  virtual int NullCallableLimit() const { return 3; }
  // Runs one member; the frame has checked that its arguments are there.
  // The default serves IsNull (code 2) and SetNull (code 3).
  virtual int Dispatch(const MemberEntry& entry, ValueStack& stack);

  std::unique_ptr<ScriptObject> value_;
};
