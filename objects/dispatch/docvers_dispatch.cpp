// The members of the class KVDocVers.
#include "objects/dispatch/document_calls.h"
#include "objects/dispatch/document_dispatch.h"
#include "objects/dispatch/kv_members.h"

int DispatchDocVersMember(KVDocVersBinding& binding, int code, ValueStack& stack) {
  // The document version is dereferenced before the code is looked at, so the binding must hold
  // one for every member, even those that only read a name from the binding.
  KVDocVers& doc_version = *binding.DocVers();
  // Only the two members that look up documents use the flag.
  int flag = 1;
  switch (code) {
    case kvdocvers_member::GetProductName:
      return vstack_PushString(stack, binding.GetProductName());
    case kvdocvers_member::GetDocumentName:
      return vstack_PushString(stack, binding.GetDocumentName());
    case kvdocvers_member::GetDocVersName:
      return vstack_PushString(stack, binding.GetDocVersName());
    case kvdocvers_member::Exists:
      return vstack_PushInt(stack, doc_version.Exists());
    case kvdocvers_member::IsWorking:
      return vstack_PushInt(stack, doc_version.IsWorking());
    case kvdocvers_member::IsVaultDoc:
      return vstack_PushInt(stack, doc_version.IsVaultDoc());
    case kvdocvers_member::ShowAncestor:
      // A document version has no ancestor here: always null.
      return vstack_PushKVDocVers(stack, nullptr);
    case kvdocvers_member::ShowFilespec:
      return vstack_PushString(stack, doc_version.ShowFilespec());
    case kvdocvers_member::ShowKVDocContainingMe: {
      BindingList list = doc_version.ShowKVDocContainingMe(flag);
      return flag == 0 ? vstack_PushObjectList(stack, std::move(list), TC_KVDOCUMENTLIST, TC_KVDOCUMENT) : 0;
    }
    case kvdocvers_member::ShowOneKVDoc:
      // Here the flag is not tested: whatever ShowOneKVDoc returns is pushed, unlike the list
      // above, which needs a flag of 0.
      return vstack_PushKVDocument(stack, doc_version.ShowOneKVDoc(flag));
    default:
      // No other group follows for this class, so an unknown code is simply a failure.
      return 0;
  }
}
