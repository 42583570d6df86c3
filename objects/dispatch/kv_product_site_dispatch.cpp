// The multisite members of a product: its master site, export access and
// the sites of its branches.
#include "objects/dispatch/kv_members.h"
#include "objects/dispatch/version_product_calls.h"

int ProductCall::Sites() {
  switch (code) {
    case kvproduct_member::ShowMasterSite:
      return result.Text(call([&](KVProduct& p) { return p.ShowMasterSite(failed); }));
    case kvproduct_member::ShowPendingMasterSite:
      return result.Text(call([&](KVProduct& p) { return p.ShowPendingMasterSite(failed); }));
    case kvproduct_member::SetMasterSite:
    case kvproduct_member::SetPendingMasterSite:
      if (!vstack_PopString(stack, text)) return 0;
      call([&](KVProduct& p) {
        code == kvproduct_member::SetMasterSite ? p.SetMasterSite(text, failed) : p.SetPendingMasterSite(text, failed);
      });
      return result.Done();
    case kvproduct_member::ShowExportAccess: {
      const std::vector<std::string> sites = call([&](KVProduct& p) { return p.ShowExportAccess(failed); });
      return failed != 0 ? 0 : vstack_PushStringList(stack, sites);
    }
    case kvproduct_member::SetExportAccess: {
      std::vector<std::string> sites;
      if (!PopItems(stack, sites)) return 0;
      call([&](KVProduct& p) { p.SetExportAccess(sites, failed); });
      return result.Done();
    }
    case kvproduct_member::ShowBranchSite:
      if (!PopBranch(stack, text)) return 0;
      return result.Text(call([&](KVProduct& p) { return p.ShowBranchSite(text, failed); }));
    case kvproduct_member::SetBranchSite:
      if (!vstack_PopString(stack, second) || !PopBranch(stack, text)) return 0;
      call([&](KVProduct& p) { p.SetBranchSite(text, second, failed); });
      return result.Done();
    case kvproduct_member::RemoveBranchSite:
      if (!PopBranch(stack, text)) return 0;
      call([&](KVProduct& p) { p.RemoveBranchSite(text, failed); });
      return result.Done();
    case kvproduct_member::ShowExportedBranches:
      return result.List(call([&](KVProduct& p) { return p.ShowExportedBranches(failed); }), TC_KVBRANCHLIST,
                         TC_KVBRANCH);
    case kvproduct_member::IsExportedBranch:
      if (!PopBranch(stack, text)) return 0;
      return result.Integer(call([&](KVProduct& p) { return p.IsExportedBranch(text, failed); }));
    default:
      return kOtherGroup;
  }
}
