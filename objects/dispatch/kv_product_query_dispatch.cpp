// The members that read a product: its names, state, versions, branches
// and relatives.
#include "objects/dispatch/kv_members.h"
#include "objects/dispatch/version_product_calls.h"

int ProductCall::Query() {
  switch (code) {
    case kvproduct_member::ShowRootpath:
      return result.Text(call([&](KVProduct& p) { return p.ShowRootpath(failed); }));
    case kvproduct_member::ShowMountedRootpath:
      return result.Text(call([&](KVProduct& p) { return p.ShowMountedRootpath(failed); }));
    case kvproduct_member::ShowAlias:
      return result.List(call([&](KVProduct& p) { return p.ShowAlias(failed); }), TC_KVALIASLIST, TC_KVALIAS);
    case kvproduct_member::ShowVersions:
      return result.List(call([&](KVProduct& p) { return p.ShowVersions(failed); }), TC_KVVERSIONLIST,
                         TC_KVVERSION);
    case kvproduct_member::ShowCil:
      return result.Text(call([&](KVProduct& p) { return p.ShowCil(failed); }));
    case kvproduct_member::ShowCurrentVersion:
      return result.Object(TC_KVVERSION, call([&](KVProduct& p) { return p.ShowCurrentVersion(failed); }));
    case kvproduct_member::GetProductName:
      return vstack_PushString(stack, binding.GetProductName());
    case kvproduct_member::Exists:
      return result.Integer(call([&](KVProduct& p) { return p.Exists(failed); }));
    case kvproduct_member::ExistOnDisk: {
      int ignored = 1;
      return vstack_PushInt(stack, binding.Call(ignored, [](KVProduct& p) { return p.ExistOnDisk(); }));
    }
    case kvproduct_member::IsBaseProduct:
      return result.Integer(call([&](KVProduct& p) { return p.IsBaseProduct(failed); }));
    case kvproduct_member::IsOverride:
      return result.Integer(call([&](KVProduct& p) { return p.IsOverride(failed); }));
    case kvproduct_member::ShowOwner:
      return result.Text(call([&](KVProduct& p) { return p.ShowOwner(failed); }));
    case kvproduct_member::IsOwner:
      return result.Integer(call([&](KVProduct& p) { return p.IsOwner(failed); }));
    case kvproduct_member::ShowBranches:
      return result.List(call([&](KVProduct& p) { return p.ShowBranches(failed); }), TC_KVBRANCHLIST,
                         TC_KVBRANCH);
    case kvproduct_member::ShowFirstVersionInBranch:
    case kvproduct_member::ShowLastVersionInBranch:
    case kvproduct_member::ShowVersionsInBranch:
      if (!PopBranch(stack, text)) return 0;
      if (code == kvproduct_member::ShowVersionsInBranch) {
        return result.List(call([&](KVProduct& p) { return p.ShowVersionsInBranch(text, failed); }),
                           TC_KVVERSIONLIST, TC_KVVERSION);
      }
      return result.Object(TC_KVVERSION, call([&](KVProduct& p) {
                             return code == kvproduct_member::ShowFirstVersionInBranch
                                        ? p.ShowFirstVersionInBranch(text, failed)
                                        : p.ShowLastVersionInBranch(text, failed);
                           }));
    case kvproduct_member::ShowFirstOccurenceOfDocVers: {
      auto* document = PopBound<KVDocumentBinding>(stack, TC_KVDOCUMENT, keep);
      if (document == nullptr) return 0;
      // The document's own version text; without it the member fails.
      second = document->Document()->GetDocVersName(failed);
      if (failed != 0) return 0;
      return result.Object(TC_KVVERSION, call([&](KVProduct& p) {
                             return p.ShowFirstOccurenceOfDocVers(document->GetVersionName(),
                                                                  document->GetDocumentName(), second, failed);
                           }));
    }
    case kvproduct_member::ShowRelDirName:
      return result.Text(call([&](KVProduct& p) { return p.ShowRelDirName(failed); }));
    case kvproduct_member::HasModifyAccess:
      return result.Integer(call([&](KVProduct& p) { return p.HasModifyAccess(failed); }));
    case kvproduct_member::ShowParents:
      return result.List(call([&](KVProduct& p) { return p.ShowParents(failed); }), TC_KVPRODUCTLIST,
                         TC_KVPRODUCT);
    case kvproduct_member::ShowChildren:
      if (!vstack_PopInt(stack, number)) return 0;
      return result.List(call([&](KVProduct& p) { return p.ShowChildren(number, failed); }), TC_KVPRODUCTLIST,
                         TC_KVPRODUCT);
    case kvproduct_member::HasVault:
      return result.Integer(call([&](KVProduct& p) { return p.HasVault(failed); }));
    default:
      return kOtherGroup;
  }
}
