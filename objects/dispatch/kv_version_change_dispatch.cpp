// The members that change a version: aliases, assignment, bringover and
// merge, copies, deletes, releases, locks, updates and branches, binding.
#include "objects/dispatch/kv_members.h"
#include "objects/model/kv_filter.h"
#include "objects/dispatch/version_product_calls.h"

int VersionCall::Change() {
  switch (code) {
    case kvversion_member::Alias:
    case kvversion_member::UnAlias: {
      auto* alias = PopBound<KVAliasBinding>(stack, TC_KVALIAS, keep);
      if (alias == nullptr) return 0;
      const std::string name = alias->GetAliasName();
      call([&](KVVersion& v) { code == kvversion_member::Alias ? v.Alias(name, failed) : v.UnAlias(name, failed); });
      return result.Done();
    }
    case kvversion_member::Assign:
      with_version([&](KVVersion& v, KVVersion& o) { v.Assign(o, failed); });
      return result.Done();
    case kvversion_member::UnAssign:
      with_version([&](KVVersion& v, KVVersion& o) { v.UnAssign(o, failed); });
      return result.Done();
    case kvversion_member::Bringover:
      with_version([&](KVVersion& v, KVVersion& o) { v.Bringover(o, failed); });
      return result.Done();
    case kvversion_member::Merge:
      with_version([&](KVVersion& v, KVVersion& o) { v.Merge(o, failed); });
      return result.Done();
    case kvversion_member::CopyToDir:
      if (!vstack_PopString(stack, text)) return 0;
      call([&](KVVersion& v) { v.CopyToDir(text, failed); });
      return result.Done();
    case kvversion_member::Delete:
      call([&](KVVersion& v) { v.Delete(failed); });
      return result.Done();
    case kvversion_member::ArchiveDelete:
      call([&](KVVersion& v) { v.ArchiveDelete(failed); });
      return result.Done();
    case kvversion_member::ForcedDelete:
      call([&](KVVersion& v) { v.ForcedDelete(failed); });
      return result.Done();
    case kvversion_member::Release:
    case kvversion_member::PreRelease:
    case kvversion_member::KeepLockRelease:
      if (!vstack_PopString(stack, text)) return 0;
      call([&](KVVersion& v) {
        if (code == kvversion_member::Release) v.Release(text, failed);
        if (code == kvversion_member::PreRelease) v.PreRelease(text, failed);
        if (code == kvversion_member::KeepLockRelease) v.KeepLockRelease(text, failed);
      });
      return result.Done();
    case kvversion_member::Lock:
      call([&](KVVersion& v) { v.Lock(failed); });
      return result.Done();
    case kvversion_member::UnLock:
      call([&](KVVersion& v) { v.UnLock(failed); });
      return result.Done();
    case kvversion_member::UpdateFirst:
      call([&](KVVersion& v) { v.Update(failed); });
      return result.Done();
    case kvversion_member::Update:
      with_version([&](KVVersion& v, KVVersion& o) { v.UpdateBranch(o, failed); });
      return result.Done();
    case kvversion_member::BranchFirst:
      if (!PopBranch(stack, text)) return 0;
      call([&](KVVersion& v) { v.Branch(text, failed); });
      return result.Done();
    case kvversion_member::Branch:
      if (!PopBranch(stack, text)) return 0;
      with_version([&](KVVersion& v, KVVersion& o) { v.BranchFromAncestor(o, text, failed); });
      return result.Done();
    case kvversion_member::CopyFromDir: {
      std::unique_ptr<ScriptObject> filter;
      std::vector<std::string> items;
      if (vstack_PopObject(stack, TC_KVFILTER, filter) != 1 || !PopItems(stack, items) ||
          !vstack_PopString(stack, text)) {
        return 0;
      }
      const auto* pairs = dynamic_cast<const KVFilterBinding*>(filter.get());
      const TextFilter* applied = pairs != nullptr ? &pairs->Filter().Filter() : nullptr;
      call([&](KVVersion& v) { v.CopyFromDir(text, items, applied, failed); });
      return result.Done();
    }
    case kvversion_member::SetChildVersion:
      with_version([&](KVVersion& v, KVVersion& o) { v.SetChildVersion(o, failed); });
      return result.Done();
    case kvversion_member::Bind:
      with_version([&](KVVersion& v, KVVersion& o) { v.Bind(o, failed); });
      return result.Done();
    case kvversion_member::UnBind:
      with_version([&](KVVersion& v, KVVersion& o) { v.UnBind(o, failed); });
      return result.Done();
    case kvversion_member::ExportBranch: {
      std::string branch;
      if (!vstack_PopString(stack, text) || !PopBranch(stack, branch)) return 0;
      with_version([&](KVVersion& v, KVVersion& o) { v.ExportBranch(o, branch, text, failed); });
      return result.Done();
    }
    default:
      return kOtherGroup;
  }
}
