// The members that change a product: its life, its introduction and
// override, its root path, its modify access and its global documents.
#include "objects/dispatch/kv_members.h"
#include "objects/dispatch/version_product_calls.h"

int ProductCall::Change() {
  switch (code) {
    case kvproduct_member::Clean:
      call([&](KVProduct& p) { p.Clean(failed); });
      return result.Done();
    case kvproduct_member::Create:
    case kvproduct_member::Introduce:
    case kvproduct_member::SetRootpath:
    case kvproduct_member::SetModifyAccess:
    case kvproduct_member::RemoveModifyAccess:
      if (!vstack_PopString(stack, text)) return 0;
      call([&](KVProduct& p) {
        if (code == kvproduct_member::Create) p.Create(text, failed);
        if (code == kvproduct_member::Introduce) p.Introduce(text, failed);
        if (code == kvproduct_member::SetRootpath) p.SetRootpath(text, failed);
        if (code == kvproduct_member::SetModifyAccess) p.SetModifyAccess(text, failed);
        if (code == kvproduct_member::RemoveModifyAccess) p.RemoveModifyAccess(text, failed);
      });
      return result.Done();
    case kvproduct_member::Delete:
      call([&](KVProduct& p) { p.Delete(failed); });
      return result.Done();
    case kvproduct_member::UnIntroduce:
      call([&](KVProduct& p) { p.UnIntroduce(failed); });
      return result.Done();
    case kvproduct_member::Override:
      call([&](KVProduct& p) { p.Override(failed); });
      return result.Done();
    case kvproduct_member::UnOverride:
      call([&](KVProduct& p) { p.UnOverride(failed); });
      return result.Done();
    case kvproduct_member::CreateGlobalDocument:
      if (!vstack_PopString(stack, second) || !vstack_PopString(stack, text)) return 0;
      call([&](KVProduct& p) { p.CreateGlobalDocument(text, second, failed); });
      return result.Done();
    case kvproduct_member::InsertRootVersion:
      call([&](KVProduct& p) { p.InsertRootVersion(failed); });
      return result.Done();
    default:
      return kOtherGroup;
  }
}
