// ClientSvProvider: the client's SV value provider. SV holders hand it every
// member call, display text, release and copy of their values (SV
// bindings, sv_bindings.h); it dispatches a member code to the binding
// operation of the same name, popping the arguments and pushing the result.
//
// It has no state: the application embeds one and the script host installs
// it process-wide at initialisation (SetSvProvider), before any script runs.
//
// Dispatch: on a holder without value only Constructor (1), IsNull (2) and
// SetNull (3) run; every other member answers 0. An SV argument is popped
// (its holder deleted) and its binding deleted after the operation; a null
// argument reaches the operation as none.
#pragma once

#include <memory>
#include <string>

#include "client/bridges/sv_bindings.h"
#include "script/values/sv_value_provider.h"
#include "script/values/value_stack.h"

class ClientSvProvider final : public SvValueProvider {
 public:
  int CallMember(ValueHolder& holder, TypeCode code, int member_code, ValueStack& stack) override;
  void DisplayText(const ValueHolder& holder, TypeCode code, std::string& out) override;
  void ReleaseValue(std::unique_ptr<ScriptObject> value, TypeCode code) override;
  std::unique_ptr<ScriptObject> CopyValue(const ScriptObject& value, TypeCode code) override;
};

// A new holder of the class around the binding (which it takes over; none
// makes a null value), pushed; 2, or 0 when no holder can be made.
int vstack_PushSVProduct(ValueStack& stack, std::unique_ptr<SvProductBinding> binding);
int vstack_PushSVDocument(ValueStack& stack, std::unique_ptr<SvDocumentBinding> binding);
int vstack_PushSVVersion(ValueStack& stack, std::unique_ptr<SvVersionBinding> binding);
int vstack_PushSVDocVers(ValueStack& stack, std::unique_ptr<SvDocVersBinding> binding);
int vstack_PushSVAlias(ValueStack& stack, std::unique_ptr<SvAliasBinding> binding);
int vstack_PushSVExternalFile(ValueStack& stack, std::unique_ptr<SvExternalFileBinding> binding);
int vstack_PushSVExternalProduct(ValueStack& stack, std::unique_ptr<SvExternalProductBinding> binding);
int vstack_PushKVPath(ValueStack& stack, std::unique_ptr<KVPathBinding> binding);
