/*
 * Carries out a script's member calls on versions and products, chosen by a numeric code. Each
 * dispatcher pops the arguments from the value stack, runs the operation on the bound object
 * through the binding's Call, and lets Results push the answer. One failure flag links these
 * steps: it starts as failed, the operation sets it, and Results reads it afterwards. Arguments
 * have to be popped in reverse order, the last one first. A member that fails answers 0 to the
 * caller.
 */
#include "objects/version_product_values.h"

#include <memory>
#include <string>
#include <vector>

#include "objects/kv_filter.h"
#include "objects/kv_members.h"
#include "objects/kv_handles.h"
#include "script/values/value_stack.h"

namespace {

// What a member pushes or answers, once its operation has run with the
// failure flag.
class Results {
 public:
  // Keeps references, so it can be made before the operation runs and still read the flag at the
  // moment of the answer. In result.Text(call(...)) the argument is evaluated first, so the
  // operation has set the flag by the time Text tests it.
  Results(ValueStack& stack, int& failed) : stack_(stack), failed_(failed) {}
  // The two conventions are opposite: a flag of 0 is success, while the member answers 1 for
  // success and 0 for failure.
  int Done() const { return failed_ != 0 ? 0 : 1; }
  // On failure nothing is pushed and the text is dropped; the caller sees only the 0.
  int Text(std::string text) const { return failed_ != 0 ? 0 : vstack_PushString(stack_, std::move(text)); }
  int Integer(int value) const { return failed_ != 0 ? 0 : vstack_PushInt(stack_, value); }
  // The object is owned by the parameter, so on failure it is destroyed here; otherwise ownership
  // moves on to the push.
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
  // The pop asks for the type code and the cast checks the class. A binding with no object behind
  // it counts as missing as well, so callers need one test for null. When the cast refuses a
  // value, it has already left the stack.
  if (vstack_PopObject(stack, code, keep) != 1) return nullptr;
  auto* binding = dynamic_cast<Binding*>(keep.get());
  return binding != nullptr && binding->Object() != nullptr ? binding : nullptr;
}

// Returns a plain pointer into what `keep` owns; it dangles once `keep` is reset or used for
// another pop.
KVVersion* PopVersion(ValueStack& stack, std::unique_ptr<ScriptObject>& keep) {
  auto* binding = PopBound<KVVersionBinding>(stack, TC_KVVERSION, keep);
  return binding != nullptr ? binding->Version() : nullptr;
}

// The branch name of a KVBranch argument; false without one.
bool PopBranch(ValueStack& stack, std::string& branch) {
  // A local holder is enough, as the name is copied out before it goes. Without a branch the
  // caller's string is left as it was.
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
  // Starts as failed. Operations clear it when they succeed, so a member whose operation never ran
  // answers 0 without a test of its own.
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
    // Popped before Call, so the argument is taken off the stack even when this binding has no
    // version.
    KVVersion* other = PopVersion(stack, keep);
    return binding.Call(failed, [&](KVVersion& self) {
      // The decltype names the operation's result type without running it, so the null pointer is
      // not followed. The value made is empty: 0 for a number, null for an object, nothing for
      // void. The flag is still 1 then, so Results answers 0.
      if (other == nullptr) return decltype(operation(self, *other))();
      return operation(self, *other);
    });
  };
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
      // Here v is the version the member was called on and o the popped argument; the cases below
      // keep this order.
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
      // Returns before the operation when there is no text, so a bad argument has no effect beyond
      // the stack.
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
      // One call serves three kinds of release, which differ only in the operation; the case
      // labels let just one of the tests match.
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
    case kvversion_member::UpdateFirst:
      // The names cross here: UpdateFirst has no argument and runs Update, while Update below
      // takes a version and runs UpdateBranch.
      call([&](KVVersion& v) { v.Update(failed); });
      return result.Done();
    case kvversion_member::Update:
      with_version([&](KVVersion& v, KVVersion& o) { v.UpdateBranch(o, failed); });
      return result.Done();
    case kvversion_member::BranchFirst:
      // Needs just a branch and runs the operation Branch; the member Branch below takes a version
      // too and runs BranchFromAncestor.
      if (!PopBranch(stack, text)) return 0;
      call([&](KVVersion& v) { v.Branch(text, failed); });
      return result.Done();
    case kvversion_member::Branch:
      if (!PopBranch(stack, text)) return 0;
      // The branch has come off first and the version comes second, so the version argument lies
      // under the branch on the stack.
      with_version([&](KVVersion& v, KVVersion& o) { v.BranchFromAncestor(o, text, failed); });
      return result.Done();
    case kvversion_member::IsCloser:
      // Zero is also the value made for a null argument; the flag keeps the two apart, because
      // then no number is pushed.
      return result.Integer(with_version([&](KVVersion& v, KVVersion& o) { return v.IsCloser(o, failed); }));
    case kvversion_member::CopyFromDir: {
      // Has its own holder, which has to live until the call is done, as `applied` points into the
      // object it owns.
      std::unique_ptr<ScriptObject> filter;
      std::vector<std::string> items;
      // The || stops at the first failed pop and fixes the order: filter, then items, then
      // directory.
      if (vstack_PopObject(stack, TC_KVFILTER, filter) != 1 || !PopItems(stack, items) ||
          !vstack_PopString(stack, text)) {
        return 0;
      }
      const auto* pairs = dynamic_cast<const KVFilterBinding*>(filter.get());
      // A popped object that is no filter binding gives a null pointer here, which is passed on as
      // no filter instead of failing the member.
      const TextFilter* applied = pairs != nullptr ? &pairs->Filter().Filter() : nullptr;
      call([&](KVVersion& v) { v.CopyFromDir(text, items, applied, failed); });
      return result.Done();
    }
    case kvversion_member::GetProductName:
      // Answered by the binding itself without an operation. The flag is therefore still 1, and
      // going through Results would answer 0, so the push is direct.
      return vstack_PushString(stack, binding.GetProductName());
    case kvversion_member::GetVersionName:
      return vstack_PushString(stack, binding.GetVersionName());
    case kvversion_member::Exists: {
      const int exists = call([&](KVVersion& v) { return v.Exists(failed); });
      // Pushed whatever the flag says, so a failed check still gives the script a number; the
      // Exists of a product goes through Results and gives none.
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
      // One query serves both members: the return value says whether the version is locked and
      // `text` receives the user. For ShowLockedBy an unlocked version gives an empty string,
      // which is a success; a failed query pushes nothing.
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
    case kvversion_member::SetChildVersion:
      with_version([&](KVVersion& v, KVVersion& o) { v.SetChildVersion(o, failed); });
      return result.Done();
    case kvversion_member::ShowChildVersion: {
      auto* product = PopBound<KVProductBinding>(stack, TC_KVPRODUCT, keep);
      if (product == nullptr) return 0;
      const std::string name = product->GetProductName();
      return result.Object(TC_KVVERSION, call([&](KVVersion& v) { return v.ShowChildVersion(name, failed); }));
    }
    case kvversion_member::Bind:
      with_version([&](KVVersion& v, KVVersion& o) { v.Bind(o, failed); });
      return result.Done();
    case kvversion_member::UnBind:
      with_version([&](KVVersion& v, KVVersion& o) { v.UnBind(o, failed); });
      return result.Done();
    case kvversion_member::IsBaseVersion:
      return result.Integer(call([&](KVVersion& v) { return v.IsBaseVersion(failed); }));
    case kvversion_member::ExportBranch: {
      // A string of its own, because `text` holds another argument. The pops run from the top:
      // text, branch, then the version inside with_version, so the script gives them as version,
      // branch, text.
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
  // The same scheme as for versions, but without with_version, since no member here takes a
  // version argument.
  auto call = [&](auto&& operation) { return binding.Call(failed, operation); };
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
      // Five members with one string argument share the pop and the call. A new one needs both a
      // case label and a line here; with the label alone no operation would run, the flag would
      // stay 1 and the member would answer 0.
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
      // ExistOnDisk takes no flag, yet Call wants one. A separate variable meets that, and the
      // number is pushed in each case, also when Call found no product to ask.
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
      // The listing leaves here, since its result type differs; the other two both give one
      // version and share the call below.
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
      // `keep` owns the document until the function returns, which the lambda below relies on when
      // it reads the names from it.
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
    case kvproduct_member::CreateGlobalDocument:
      // The last argument comes off first, so `second` is filled before `text`; the operation then
      // gets them in the script's order. For arguments a and b, `second` is b and `text` is a.
      if (!vstack_PopString(stack, second) || !vstack_PopString(stack, text)) return 0;
      call([&](KVProduct& p) { p.CreateGlobalDocument(text, second, failed); });
      return result.Done();
    case kvproduct_member::InsertRootVersion:
      call([&](KVProduct& p) { p.InsertRootVersion(failed); });
      return result.Done();
    case kvproduct_member::HasVault:
      return result.Integer(call([&](KVProduct& p) { return p.HasVault(failed); }));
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
      // Results has no answer for a list of plain strings, so the flag is tested here. The call
      // stands in a statement of its own, so that the flag is set before it is read.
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
      // The site lies above the branch on the stack: the script passes branch, then site. `text`
      // is the branch in the three cases for branch sites, `second` the site.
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
      // A null branch ends here with 0 and nothing pushed, which differs from the pushed 0 of a
      // branch that is not exported.
      if (!PopBranch(stack, text)) return 0;
      return result.Integer(call([&](KVProduct& p) { return p.IsExportedBranch(text, failed); }));
    default:
      // An unknown code answers 0 with the stack left as it was.
      return 0;
  }
}
