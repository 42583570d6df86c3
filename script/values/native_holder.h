// What the holders of the native object types share: the holder of one
// native type, the answers of its members, and the factories the holders'
// files give the factory of native_holders.h. The holders live by theme:
// File and Directory in file_holders.cpp, StringTree and CacheItem in
// tree_holders.cpp, MergeState in native_holders.cpp.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "script/values/native_holders.h"
#include "script/values/value_stack.h"

// A native's 0/-1 answer as a member status.
inline int Status(int native_result) { return native_result == 0 ? 1 : 0; }

inline int PushTexts(ValueStack& stack, const std::vector<std::string>& texts) { return vstack_PushStringList(stack, texts); }

template <class Native, TypeCode kCode>
class NativeHolder : public ObjectValueHolder {
 public:
  NativeHolder() : ObjectValueHolder(NativeMemberTable(kCode)) {}
  ::TypeCode TypeCode() const override { return kCode; }

 protected:
  bool Accepts(const ScriptObject& value) const override { return dynamic_cast<const Native*>(&value) != nullptr; }
  Native& Get() const { return static_cast<Native&>(*value_); }
};

// Pops the String argument of a Constructor and gives the holder a new
// native made from it.
template <class Native>
inline int ConstructFromText(std::unique_ptr<ScriptObject>& value, ValueStack& stack) {
  std::string text;
  if (vstack_PopString(stack, text) == 0) return 0;
  value = std::make_unique<Native>(text);
  return 1;
}

std::unique_ptr<ValueHolder> MakeFileHolder();
std::unique_ptr<ValueHolder> MakeDirectoryHolder();
std::unique_ptr<ValueHolder> MakeStringTreeHolder();
std::unique_ptr<ValueHolder> MakeCacheItemHolder();
