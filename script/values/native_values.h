// Member tables of the five basic object types (CacheItem, Directory, File,
// MergeState, StringTree) and their placeholder holder.
//
// The real holders (native_holders.h) are installed as factories when a
// script application initialises. The placeholder serves where no
// application runs (a compile that only checks a script): it starts null,
// answers IsNull and SetNull, and fails every other member because it has
// no native.
#pragma once

#include "script/values/value_holder.h"

// The table of code 1, 3, 4, 7 or 9; empty for any other code.
MemberTable NativeMemberTable(::TypeCode code);

class NativeValueHolder : public ObjectValueHolder {
 public:
  explicit NativeValueHolder(::TypeCode code)
      : ObjectValueHolder(NativeMemberTable(code)), code_(code) {}
  ::TypeCode TypeCode() const override { return code_; }
  std::unique_ptr<ValueHolder> Copy() const override {
    return std::make_unique<NativeValueHolder>(code_);
  }

 protected:
  bool Accepts(const ScriptObject&) const override { return false; }

 private:
  ::TypeCode code_;
};
