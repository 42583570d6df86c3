// The members that read a version: its names, state, relatives and
// documents.
#include "objects/dispatch/kv_members.h"
#include "objects/dispatch/version_product_calls.h"

int VersionCall::Query() {
  switch (code) {
    case kvversion_member::ShowAncestor:
      return result.Object(TC_KVVERSION, call([&](KVVersion& v) { return v.ShowAncestor(failed); }));
    case kvversion_member::ShowProducts:
      return result.List(call([&](KVVersion& v) { return v.ShowProducts(failed); }), TC_KVVERSIONLIST,
                         TC_KVVERSION);
    case kvversion_member::ShowExistingProducts:
      return result.List(call([&](KVVersion& v) { return v.ShowExistingProducts(failed); }), TC_KVVERSIONLIST,
                         TC_KVVERSION);
    case kvversion_member::ShowCil:
      return result.Text(call([&](KVVersion& v) { return v.ShowCil(failed); }));
    case kvversion_member::ShowWorkPath:
      return result.Text(call([&](KVVersion& v) { return v.ShowWorkPath(failed); }));
    case kvversion_member::ShowJunction:
      return result.Object(TC_KVVERSION, with_version([&](KVVersion& v, KVVersion& o) {
                             return v.ShowJunction(o, failed);
                           }));
    case kvversion_member::IsCloser:
      return result.Integer(with_version([&](KVVersion& v, KVVersion& o) { return v.IsCloser(o, failed); }));
    case kvversion_member::GetProductName:
      return vstack_PushString(stack, binding.GetProductName());
    case kvversion_member::GetVersionName:
      return vstack_PushString(stack, binding.GetVersionName());
    case kvversion_member::Exists: {
      const int exists = call([&](KVVersion& v) { return v.Exists(failed); });
      return vstack_PushInt(stack, exists);
    }
    case kvversion_member::IsWorking:
      return result.Integer(call([&](KVVersion& v) { return v.IsWorking(failed); }));
    case kvversion_member::IsArchive:
      return result.Integer(call([&](KVVersion& v) { return v.IsArchive(failed); }));
    case kvversion_member::IsPreRelease:
      return result.Integer(call([&](KVVersion& v) { return v.IsPreRelease(failed); }));
    case kvversion_member::GetBranchName:
      return result.Text(call([&](KVVersion& v) { return v.GetBranchName(failed); }));
    case kvversion_member::IsLocked:
    case kvversion_member::ShowLockedBy: {
      const int locked = call([&](KVVersion& v) { return v.IsLocked(text, failed); });
      return code == kvversion_member::IsLocked ? result.Integer(locked)
                                                : result.Text(locked != 0 ? text : std::string());
    }
    case kvversion_member::IsLockedByMe:
      return result.Integer(call([&](KVVersion& v) { return v.IsLockedByMe(failed); }));
    case kvversion_member::ShowParents:
      return result.List(call([&](KVVersion& v) { return v.ShowParents(failed); }), TC_KVVERSIONLIST,
                         TC_KVVERSION);
    case kvversion_member::ShowParentVersion:
      return result.Object(TC_KVVERSION, call([&](KVVersion& v) { return v.ShowParentVersion(failed); }));
    case kvversion_member::ShowDocuments:
      if (!vstack_PopInt(stack, number)) return 0;
      return result.List(call([&](KVVersion& v) { return v.ShowDocuments(number, failed); }), TC_KVDOCUMENTLIST,
                         TC_KVDOCUMENT);
    case kvversion_member::ShowDocumentVersions:
      if (!vstack_PopInt(stack, number)) return 0;
      return result.List(call([&](KVVersion& v) { return v.ShowDocumentVersions(number, failed); }),
                         TC_KVDOCVERSLIST, TC_KVDOCVERS);
    case kvversion_member::ShowNextVersion:
      if (!PopBranch(stack, text)) return 0;
      return result.Object(TC_KVVERSION, call([&](KVVersion& v) { return v.ShowNextVersion(text, failed); }));
    case kvversion_member::ShowBranchSplits:
      return result.List(call([&](KVVersion& v) { return v.ShowBranchSplits(failed); }), TC_KVBRANCHLIST,
                         TC_KVBRANCH);
    case kvversion_member::ShowChildVersion: {
      auto* product = PopBound<KVProductBinding>(stack, TC_KVPRODUCT, keep);
      if (product == nullptr) return 0;
      const std::string name = product->GetProductName();
      return result.Object(TC_KVVERSION, call([&](KVVersion& v) { return v.ShowChildVersion(name, failed); }));
    }
    case kvversion_member::IsBaseVersion:
      return result.Integer(call([&](KVVersion& v) { return v.IsBaseVersion(failed); }));
    default:
      return kOtherGroup;
  }
}
