#include "objects/version_product_values.h"

#include <memory>
#include <string>
#include <vector>

#include "objects/kv_filter.h"
#include "objects/kv_handles.h"
#include "script/values/value_stack.h"

namespace {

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
Binding* PopBound(ValueStack& stack, TypeCode code, std::unique_ptr<ScriptObject>& keep) {
  if (vstack_PopObject(stack, code, keep) != 1) return nullptr;
  auto* binding = dynamic_cast<Binding*>(keep.get());
  return binding != nullptr && binding->Object() != nullptr ? binding : nullptr;
}

KVVersion* PopVersion(ValueStack& stack, std::unique_ptr<ScriptObject>& keep) {
  auto* binding = PopBound<KVVersionBinding>(stack, TC_KVVERSION, keep);
  return binding != nullptr ? binding->Version() : nullptr;
}

// The branch name of a KVBranch argument; false without one.
bool PopBranch(ValueStack& stack, std::string& branch) {
  std::unique_ptr<ScriptObject> keep;
  auto* binding = PopBound<KVBranchBinding>(stack, TC_KVBRANCH, keep);
  if (binding == nullptr) return false;
  branch = binding->GetBranchName();
  return true;
}

// The text of each String of a StringList argument.
bool PopItems(ValueStack& stack, std::vector<std::string>& items) { return vstack_PopStringList(stack, items) == 1; }

}  // namespace

int DispatchKVVersion(KVVersionBinding& binding, int code, ValueStack& stack) {
  int failed = 1;
  Results result(stack, failed);
  std::string text;
  std::int32_t number = 0;
  std::unique_ptr<ScriptObject> keep;
  // An operation on this version; the flag stays set without a bound one.
  auto call = [&](auto&& operation) { return binding.Call(failed, operation); };
  // An operation with a version argument, popped first; a null argument
  // fails the member.
  auto with_version = [&](auto&& operation) {
    KVVersion* other = PopVersion(stack, keep);
    return binding.Call(failed, [&](KVVersion& self) {
      if (other == nullptr) return decltype(operation(self, *other))();
      return operation(self, *other);
    });
  };
  switch (code) {
    case 4:
    case 5: {
      auto* alias = PopBound<KVAliasBinding>(stack, TC_KVALIAS, keep);
      if (alias == nullptr) return 0;
      const std::string name = alias->GetAliasName();
      call([&](KVVersion& v) { code == 4 ? v.Alias(name, failed) : v.UnAlias(name, failed); });
      return result.Done();
    }
    case 6:
      with_version([&](KVVersion& v, KVVersion& o) { v.Assign(o, failed); });
      return result.Done();
    case 7:
      with_version([&](KVVersion& v, KVVersion& o) { v.UnAssign(o, failed); });
      return result.Done();
    case 8:
      with_version([&](KVVersion& v, KVVersion& o) { v.Bringover(o, failed); });
      return result.Done();
    case 9:
      with_version([&](KVVersion& v, KVVersion& o) { v.Merge(o, failed); });
      return result.Done();
    case 10:
      if (!vstack_PopString(stack, text)) return 0;
      call([&](KVVersion& v) { v.CopyToDir(text, failed); });
      return result.Done();
    case 11:
      call([&](KVVersion& v) { v.Delete(failed); });
      return result.Done();
    case 12:
      call([&](KVVersion& v) { v.ArchiveDelete(failed); });
      return result.Done();
    case 13:
      call([&](KVVersion& v) { v.ForcedDelete(failed); });
      return result.Done();
    case 14:
    case 15:
    case 16:
      if (!vstack_PopString(stack, text)) return 0;
      call([&](KVVersion& v) {
        if (code == 14) v.Release(text, failed);
        if (code == 15) v.PreRelease(text, failed);
        if (code == 16) v.KeepLockRelease(text, failed);
      });
      return result.Done();
    case 17:
      call([&](KVVersion& v) { v.Lock(failed); });
      return result.Done();
    case 18:
      call([&](KVVersion& v) { v.UnLock(failed); });
      return result.Done();
    case 19:
      return result.Object(TC_KVVERSION, call([&](KVVersion& v) { return v.ShowAncestor(failed); }));
    case 20:
      return result.List(call([&](KVVersion& v) { return v.ShowProducts(failed); }), TC_KVVERSIONLIST,
                         TC_KVVERSION);
    case 21:
      return result.List(call([&](KVVersion& v) { return v.ShowExistingProducts(failed); }), TC_KVVERSIONLIST,
                         TC_KVVERSION);
    case 22:
      return result.Text(call([&](KVVersion& v) { return v.ShowCil(failed); }));
    case 23:
      return result.Text(call([&](KVVersion& v) { return v.ShowWorkPath(failed); }));
    case 24:
      return result.Object(TC_KVVERSION, with_version([&](KVVersion& v, KVVersion& o) {
                             return v.ShowJunction(o, failed);
                           }));
    case 28:
      call([&](KVVersion& v) { v.Update(failed); });
      return result.Done();
    case 29:
      with_version([&](KVVersion& v, KVVersion& o) { v.UpdateBranch(o, failed); });
      return result.Done();
    case 30:
      if (!PopBranch(stack, text)) return 0;
      call([&](KVVersion& v) { v.Branch(text, failed); });
      return result.Done();
    case 31:
      if (!PopBranch(stack, text)) return 0;
      with_version([&](KVVersion& v, KVVersion& o) { v.BranchFromAncestor(o, text, failed); });
      return result.Done();
    case 32:
      return result.Integer(with_version([&](KVVersion& v, KVVersion& o) { return v.IsCloser(o, failed); }));
    case 33: {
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
    case 34:
      return vstack_PushString(stack, binding.GetProductName());
    case 35:
      return vstack_PushString(stack, binding.GetVersionName());
    case 36: {
      const int exists = call([&](KVVersion& v) { return v.Exists(failed); });
      return vstack_PushInt(stack, exists);
    }
    case 37:
      return result.Integer(call([&](KVVersion& v) { return v.IsWorking(failed); }));
    case 38:
      return result.Integer(call([&](KVVersion& v) { return v.IsArchive(failed); }));
    case 39:
      return result.Integer(call([&](KVVersion& v) { return v.IsPreRelease(failed); }));
    case 40:
      return result.Text(call([&](KVVersion& v) { return v.GetBranchName(failed); }));
    case 41:
    case 42: {
      const int locked = call([&](KVVersion& v) { return v.IsLocked(text, failed); });
      return code == 41 ? result.Integer(locked) : result.Text(locked != 0 ? text : std::string());
    }
    case 43:
      return result.Integer(call([&](KVVersion& v) { return v.IsLockedByMe(failed); }));
    case 44:
      return result.List(call([&](KVVersion& v) { return v.ShowParents(failed); }), TC_KVVERSIONLIST,
                         TC_KVVERSION);
    case 45:
      return result.Object(TC_KVVERSION, call([&](KVVersion& v) { return v.ShowParentVersion(failed); }));
    case 46:
      if (!vstack_PopInt(stack, number)) return 0;
      return result.List(call([&](KVVersion& v) { return v.ShowDocuments(number, failed); }), TC_KVDOCUMENTLIST,
                         TC_KVDOCUMENT);
    case 47:
      if (!vstack_PopInt(stack, number)) return 0;
      return result.List(call([&](KVVersion& v) { return v.ShowDocumentVersions(number, failed); }),
                         TC_KVDOCVERSLIST, TC_KVDOCVERS);
    case 48:
      if (!PopBranch(stack, text)) return 0;
      return result.Object(TC_KVVERSION, call([&](KVVersion& v) { return v.ShowNextVersion(text, failed); }));
    case 49:
      return result.List(call([&](KVVersion& v) { return v.ShowBranchSplits(failed); }), TC_KVBRANCHLIST,
                         TC_KVBRANCH);
    case 50:
      with_version([&](KVVersion& v, KVVersion& o) { v.SetChildVersion(o, failed); });
      return result.Done();
    case 51: {
      auto* product = PopBound<KVProductBinding>(stack, TC_KVPRODUCT, keep);
      if (product == nullptr) return 0;
      const std::string name = product->GetProductName();
      return result.Object(TC_KVVERSION, call([&](KVVersion& v) { return v.ShowChildVersion(name, failed); }));
    }
    case 52:
      with_version([&](KVVersion& v, KVVersion& o) { v.Bind(o, failed); });
      return result.Done();
    case 53:
      with_version([&](KVVersion& v, KVVersion& o) { v.UnBind(o, failed); });
      return result.Done();
    case 54:
      return result.Integer(call([&](KVVersion& v) { return v.IsBaseVersion(failed); }));
    case 69: {
      std::string branch;
      if (!vstack_PopString(stack, text) || !PopBranch(stack, branch)) return 0;
      with_version([&](KVVersion& v, KVVersion& o) { v.ExportBranch(o, branch, text, failed); });
      return result.Done();
    }
    default:
      // The directory, difference and merge listings are answered before.
      return 0;
  }
}

int DispatchKVProduct(KVProductBinding& binding, int code, ValueStack& stack) {
  int failed = 1;
  Results result(stack, failed);
  std::string text;
  std::string second;
  std::int32_t number = 0;
  std::unique_ptr<ScriptObject> keep;
  auto call = [&](auto&& operation) { return binding.Call(failed, operation); };
  switch (code) {
    case 4:
      call([&](KVProduct& p) { p.Clean(failed); });
      return result.Done();
    case 5:
    case 7:
    case 11:
    case 30:
    case 31:
      if (!vstack_PopString(stack, text)) return 0;
      call([&](KVProduct& p) {
        if (code == 5) p.Create(text, failed);
        if (code == 7) p.Introduce(text, failed);
        if (code == 11) p.SetRootpath(text, failed);
        if (code == 30) p.SetModifyAccess(text, failed);
        if (code == 31) p.RemoveModifyAccess(text, failed);
      });
      return result.Done();
    case 6:
      call([&](KVProduct& p) { p.Delete(failed); });
      return result.Done();
    case 8:
      call([&](KVProduct& p) { p.UnIntroduce(failed); });
      return result.Done();
    case 9:
      call([&](KVProduct& p) { p.Override(failed); });
      return result.Done();
    case 10:
      call([&](KVProduct& p) { p.UnOverride(failed); });
      return result.Done();
    case 12:
      return result.Text(call([&](KVProduct& p) { return p.ShowRootpath(failed); }));
    case 44:
      return result.Text(call([&](KVProduct& p) { return p.ShowMountedRootpath(failed); }));
    case 13:
      return result.List(call([&](KVProduct& p) { return p.ShowAlias(failed); }), TC_KVALIASLIST, TC_KVALIAS);
    case 14:
      return result.List(call([&](KVProduct& p) { return p.ShowVersions(failed); }), TC_KVVERSIONLIST,
                         TC_KVVERSION);
    case 15:
      return result.Text(call([&](KVProduct& p) { return p.ShowCil(failed); }));
    case 16:
      return result.Object(TC_KVVERSION, call([&](KVProduct& p) { return p.ShowCurrentVersion(failed); }));
    case 17:
      return vstack_PushString(stack, binding.GetProductName());
    case 18:
      return result.Integer(call([&](KVProduct& p) { return p.Exists(failed); }));
    case 19: {
      int ignored = 1;
      return vstack_PushInt(stack, binding.Call(ignored, [](KVProduct& p) { return p.ExistOnDisk(); }));
    }
    case 20:
      return result.Integer(call([&](KVProduct& p) { return p.IsBaseProduct(failed); }));
    case 21:
      return result.Integer(call([&](KVProduct& p) { return p.IsOverride(failed); }));
    case 22:
      return result.Text(call([&](KVProduct& p) { return p.ShowOwner(failed); }));
    case 23:
      return result.Integer(call([&](KVProduct& p) { return p.IsOwner(failed); }));
    case 24:
      return result.List(call([&](KVProduct& p) { return p.ShowBranches(failed); }), TC_KVBRANCHLIST,
                         TC_KVBRANCH);
    case 25:
    case 26:
    case 32:
      if (!PopBranch(stack, text)) return 0;
      if (code == 32) {
        return result.List(call([&](KVProduct& p) { return p.ShowVersionsInBranch(text, failed); }),
                           TC_KVVERSIONLIST, TC_KVVERSION);
      }
      return result.Object(TC_KVVERSION, call([&](KVProduct& p) {
                             return code == 25 ? p.ShowFirstVersionInBranch(text, failed)
                                               : p.ShowLastVersionInBranch(text, failed);
                           }));
    case 27: {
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
    case 28:
      return result.Text(call([&](KVProduct& p) { return p.ShowRelDirName(failed); }));
    case 29:
      return result.Integer(call([&](KVProduct& p) { return p.HasModifyAccess(failed); }));
    case 45:
      return result.List(call([&](KVProduct& p) { return p.ShowParents(failed); }), TC_KVPRODUCTLIST,
                         TC_KVPRODUCT);
    case 46:
      if (!vstack_PopInt(stack, number)) return 0;
      return result.List(call([&](KVProduct& p) { return p.ShowChildren(number, failed); }), TC_KVPRODUCTLIST,
                         TC_KVPRODUCT);
    case 47:
      if (!vstack_PopString(stack, second) || !vstack_PopString(stack, text)) return 0;
      call([&](KVProduct& p) { p.CreateGlobalDocument(text, second, failed); });
      return result.Done();
    case 48:
      call([&](KVProduct& p) { p.InsertRootVersion(failed); });
      return result.Done();
    case 49:
      return result.Integer(call([&](KVProduct& p) { return p.HasVault(failed); }));
    case 33:
      return result.Text(call([&](KVProduct& p) { return p.ShowMasterSite(failed); }));
    case 35:
      return result.Text(call([&](KVProduct& p) { return p.ShowPendingMasterSite(failed); }));
    case 34:
    case 36:
      if (!vstack_PopString(stack, text)) return 0;
      call([&](KVProduct& p) {
        code == 34 ? p.SetMasterSite(text, failed) : p.SetPendingMasterSite(text, failed);
      });
      return result.Done();
    case 37: {
      const std::vector<std::string> sites = call([&](KVProduct& p) { return p.ShowExportAccess(failed); });
      return failed != 0 ? 0 : vstack_PushStringList(stack, sites);
    }
    case 38: {
      std::vector<std::string> sites;
      if (!PopItems(stack, sites)) return 0;
      call([&](KVProduct& p) { p.SetExportAccess(sites, failed); });
      return result.Done();
    }
    case 39:
      if (!PopBranch(stack, text)) return 0;
      return result.Text(call([&](KVProduct& p) { return p.ShowBranchSite(text, failed); }));
    case 40:
      if (!vstack_PopString(stack, second) || !PopBranch(stack, text)) return 0;
      call([&](KVProduct& p) { p.SetBranchSite(text, second, failed); });
      return result.Done();
    case 41:
      if (!PopBranch(stack, text)) return 0;
      call([&](KVProduct& p) { p.RemoveBranchSite(text, failed); });
      return result.Done();
    case 42:
      return result.List(call([&](KVProduct& p) { return p.ShowExportedBranches(failed); }), TC_KVBRANCHLIST,
                         TC_KVBRANCH);
    case 43:
      if (!PopBranch(stack, text)) return 0;
      return result.Integer(call([&](KVProduct& p) { return p.IsExportedBranch(text, failed); }));
    default:
      return 0;
  }
}
