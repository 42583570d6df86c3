// One member call of a KVVersion or KVProduct script value on its way from
// the dispatcher to the object: the arguments popped, the operation called
// with a failure flag, the answer pushed (or the member failed).
//
// The dispatcher (version_product_dispatch.cpp) makes one VersionCall or
// ProductCall per member call and hands it to the member groups in turn:
// a version's changes and queries, a product's changes, queries and
// multisite settings, each in a file of its own. A group answers
// kOtherGroup for a member that is not one of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "objects/model/kv_document.h"
#include "objects/model/kv_handles.h"
#include "objects/model/kv_product.h"
#include "objects/model/kv_version.h"
#include "script/values/value_stack.h"

inline constexpr int kOtherGroup = -1;

// What a member pushes or answers, once its operation has run with the
// failure flag.
class Results {
 public:
  Results(ValueStack& stack, int& failed) : stack_(stack), failed_(failed) {}
  int Done() const { return failed_ != 0 ? 0 : 1; }
  int Text(std::string text) const { return failed_ != 0 ? 0 : vstack_PushString(stack_, std::move(text)); }
  int Integer(int value) const { return failed_ != 0 ? 0 : vstack_PushInt(stack_, value); }
  int Object(TypeCode code, std::unique_ptr<ScriptBinding> object) const {
    return failed_ != 0 ? 0 : vstack_PushObject(stack_, code, std::move(object));
  }
  int List(BindingList list, TypeCode list_type, TypeCode element_type) const {
    return failed_ != 0 ? 0 : vstack_PushObjectList(stack_, std::move(list), list_type, element_type);
  }

 private:
  ValueStack& stack_;
  int& failed_;
};

// A KV argument: its binding detached from the holder (owned by `keep`
// until the call is over); null for a null value or a value of another
// class.
template <class Binding>
inline Binding* PopBound(ValueStack& stack, TypeCode code, std::unique_ptr<ScriptObject>& keep) {
  if (vstack_PopObject(stack, code, keep) != 1) return nullptr;
  auto* binding = dynamic_cast<Binding*>(keep.get());
  return binding != nullptr && binding->Object() != nullptr ? binding : nullptr;
}

inline KVVersion* PopVersion(ValueStack& stack, std::unique_ptr<ScriptObject>& keep) {
  auto* binding = PopBound<KVVersionBinding>(stack, TC_KVVERSION, keep);
  return binding != nullptr ? binding->Version() : nullptr;
}

// The branch name of a KVBranch argument; false without one.
inline bool PopBranch(ValueStack& stack, std::string& branch) {
  std::unique_ptr<ScriptObject> keep;
  auto* binding = PopBound<KVBranchBinding>(stack, TC_KVBRANCH, keep);
  if (binding == nullptr) return false;
  branch = binding->GetBranchName();
  return true;
}

// The text of each String of a StringList argument.
inline bool PopItems(ValueStack& stack, std::vector<std::string>& items) { return vstack_PopStringList(stack, items) == 1; }

// What the calls of both classes hold: the binding, the member's code, the
// stack, the flag the operation sets and the answer read from it, and the
// arguments popped so far.
template <class Binding>
struct MemberCall {
  MemberCall(Binding& binding, int code, ValueStack& stack)
      : binding(binding), code(code), stack(stack), result(stack, failed) {}

  // An operation on this object; the flag stays set without a bound one.
  template <class Operation>
  auto call(Operation&& operation) {
    return binding.Call(failed, operation);
  }

  Binding& binding;
  const int code;
  ValueStack& stack;
  int failed = 1;
  Results result;
  std::string text;
  std::int32_t number = 0;
  std::unique_ptr<ScriptObject> keep;
};

struct VersionCall : MemberCall<KVVersionBinding> {
  using MemberCall::MemberCall;

  int Change();  // kv_version_change_dispatch.cpp
  int Query();   // kv_version_query_dispatch.cpp

  // An operation with a version argument, popped first; a null argument
  // fails the member.
  template <class Operation>
  auto with_version(Operation&& operation) {
    KVVersion* other = PopVersion(stack, keep);
    return binding.Call(failed, [&](KVVersion& self) {
      if (other == nullptr) return decltype(operation(self, *other))();
      return operation(self, *other);
    });
  }
};

struct ProductCall : MemberCall<KVProductBinding> {
  using MemberCall::MemberCall;

  int Change();  // kv_product_change_dispatch.cpp
  int Query();   // kv_product_query_dispatch.cpp
  int Sites();   // kv_product_site_dispatch.cpp

  std::string second;
};
