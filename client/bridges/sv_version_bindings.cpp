// SVVersion, SVAlias and SVDocVers: what the version view shows. A version
// answers owner and access questions for its product.
#include <string>

#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "client/bridges/sv_bindings.h"
#include "client/items/item_rules.h"

namespace {

// The same failed variable goes to Call and to the product method, so a failure noted by either
// turns the answer into 0. A caller cannot tell "not the owner" from "could not ask".
int ProductIsOwner(KVProductBinding& handle) {
  int failed = 0;
  int answer = handle.Call(failed, [&](KVProduct& product) { return product.IsOwner(failed); });
  return failed == 0 && answer != 0 ? 1 : 0;
}

// Works as ProductIsOwner does: a failed question counts as no access, so the rules built on it
// then refuse the action.
int ProductHasModifyAccess(KVProductBinding& handle) {
  int failed = 0;
  int answer = handle.Call(failed, [&](KVProduct& product) { return product.HasModifyAccess(failed); });
  return failed == 0 && answer != 0 ? 1 : 0;
}

}  // namespace

// --- SVVersion ----------------------------------------------------------------------

SvVersionBinding::SvVersionBinding(std::string_view product, std::string_view version)
    : native_(std::make_unique<SvNativeVersion>(product, version)) {}

// The copy shares no native object with the original, so either can be changed or set to null
// alone. It takes over the item's id, with which its rules look for the item, and a null value
// clones to another null value.
std::unique_ptr<SvVersionBinding> SvVersionBinding::Clone() const {
  if (native_ == nullptr) return std::make_unique<SvVersionBinding>(nullptr);
  auto copy = std::make_unique<SvNativeVersion>(native_->Product(), native_->Version());
  copy->SetItemId(native_->ItemId());
  copy->state = native_->state;
  copy->branch = native_->branch;
  copy->ancestor = native_->ancestor;
  // The constructor only gets the names, so the state of the product handle has to be carried over
  // separately. The clones of SvAliasBinding and SvDocVersBinding have no such step.
  copy->Handle().CopyState(native_->Handle());
  return std::make_unique<SvVersionBinding>(std::move(copy));
}

// The getters of a null value answer an empty string, and the state questions below answer 0, so
// neither needs a check by the caller.
std::string SvVersionBinding::GetProductName() const { return native_ ? native_->Product() : std::string(); }
std::string SvVersionBinding::GetVersionName() const { return native_ ? native_->Version() : std::string(); }
std::string SvVersionBinding::GetBranchName() const { return native_ ? native_->branch : std::string(); }
std::string SvVersionBinding::GetAncestorName() const { return native_ ? native_->ancestor : std::string(); }
// This and the next two read the state bits stored when the value was made, not the item. They
// keep their answer when the item changes or is gone.
int SvVersionBinding::IsCurrent() const { return native_ ? native_->Has(SV_CURRENT) : 0; }
int SvVersionBinding::IsWorking() const { return native_ ? native_->Has(SV_WORKING) : 0; }
int SvVersionBinding::IsSiteAccessOK() const { return native_ ? native_->Has(SV_SITE_ACCESS) : 0; }

// The owner is asked from the product on each call and not kept in the value. A null value and a
// failed question both give an empty string.
std::string SvVersionBinding::GetOwner() const {
  if (native_ == nullptr) return {};
  int failed = 0;
  std::string owner = native_->Handle().Call(failed, [&](KVProduct& product) { return product.ShowOwner(failed); });
  return failed == 0 ? owner : std::string();
}

int SvVersionBinding::IsOwner() const { return native_ ? ProductIsOwner(native_->Handle()) : 0; }
int SvVersionBinding::HasModifyAccess() const { return native_ ? ProductHasModifyAccess(native_->Handle()) : 0; }

// The rules from here on work on the tree item and not on the names, so a value built from names
// alone has no item to offer them.
int SvVersionBinding::SetOK() const { return item_SetVersionOK(Item()); }
int SvVersionBinding::DiffOK() const { return item_DiffOK(Item()); }
int SvVersionBinding::CopyOK() const { return item_CopyVersionOK(Item()); }
// This and the next three need both the item rule and modify access. The item rule comes first, so
// the product is asked for access only when the item would allow the action.
int SvVersionBinding::UpdateOK() const { return item_UpdateVersionOK(Item()) != 0 ? HasModifyAccess() : 0; }
int SvVersionBinding::BranchOK() const { return item_BranchOK(Item()) != 0 ? HasModifyAccess() : 0; }
int SvVersionBinding::ReleaseOK() const { return item_ReleaseVersionOK(Item()) != 0 ? HasModifyAccess() : 0; }
int SvVersionBinding::DeleteOK() const { return item_DeleteVersionOK(Item()) != 0 ? HasModifyAccess() : 0; }

// The argument is the source and this value the target: its item goes first, this one's second.
// Swapping them would ask about the opposite direction. A null argument answers 0.
int SvVersionBinding::MergeOK(const SvVersionBinding* version) const {
  return version != nullptr ? item_MergeOK(version->Item(), Item()) : 0;
}

// Same order as in MergeOK, with the other version's item first and this one's second.
int SvVersionBinding::BringoverOK(const SvVersionBinding* version) const {
  return version != nullptr ? item_BringoverOK(version->Item(), Item()) : 0;
}

// The dragged document version's item goes first and the version it is dropped on, this one,
// second.
int SvVersionBinding::DNDCreateDocOK(const SvDocVersBinding* doc_version) const {
  return doc_version != nullptr ? item_DNDCreateDocVersOK(doc_version->Item(), Item()) : 0;
}

// --- SVAlias ------------------------------------------------------------------------

SvAliasBinding::SvAliasBinding(std::string_view product, std::string_view version, std::string_view alias)
    : native_(std::make_unique<SvNativeAlias>(product, version, alias)) {}

// Third() holds the alias name here, the third word of the constructor. The item id and state bits
// are set afterwards because the constructor takes names only.
std::unique_ptr<SvAliasBinding> SvAliasBinding::Clone() const {
  if (native_ == nullptr) return std::make_unique<SvAliasBinding>(nullptr);
  auto copy = std::make_unique<SvNativeAlias>(native_->Product(), native_->Version(), native_->Third());
  copy->SetItemId(native_->ItemId());
  copy->state = native_->state;
  return std::make_unique<SvAliasBinding>(std::move(copy));
}

std::string SvAliasBinding::GetProductName() const { return native_ ? native_->Product() : std::string(); }
std::string SvAliasBinding::GetVersionName() const { return native_ ? native_->Version() : std::string(); }
// The third name of the native value is the alias here; in SvDocVersBinding the same slot holds
// the document name.
std::string SvAliasBinding::GetAliasName() const { return native_ ? native_->Third() : std::string(); }
int SvAliasBinding::IsCurrent() const { return native_ ? native_->Has(SV_CURRENT) : 0; }
int SvAliasBinding::IsSiteAccessOK() const { return native_ ? native_->Has(SV_SITE_ACCESS) : 0; }

// --- SVDocVers ----------------------------------------------------------------------

SvDocVersBinding::SvDocVersBinding(std::string_view product, std::string_view version, std::string_view document,
                                   std::string_view doc_version)
    : native_(std::make_unique<SvNativeDocVers>(product, version, document, doc_version)) {}

// Cloning can reach beyond memory: when no file is stored, GetFilespec asks the document for it.
// If that fails the copy's file_spec stays empty and the copy will ask again when it is needed.
std::unique_ptr<SvDocVersBinding> SvDocVersBinding::Clone() const {
  if (native_ == nullptr) return std::make_unique<SvDocVersBinding>(nullptr);
  auto copy = std::make_unique<SvNativeDocVers>(native_->Product(), native_->Version(), native_->Third(),
                                                native_->doc_version);
  copy->SetItemId(native_->ItemId());
  copy->state = native_->state;
  // The clone keeps the file as GetFilespec answers it.
  copy->file_spec = GetFilespec();
  return std::make_unique<SvDocVersBinding>(std::move(copy));
}

std::string SvDocVersBinding::GetProductName() const { return native_ ? native_->Product() : std::string(); }
std::string SvDocVersBinding::GetVersionName() const { return native_ ? native_->Version() : std::string(); }
std::string SvDocVersBinding::GetDocumentName() const { return native_ ? native_->Third() : std::string(); }
std::string SvDocVersBinding::GetDocVersName() const { return native_ ? native_->doc_version : std::string(); }

// A stored file wins and is returned without asking anything. Otherwise the document is asked on
// each call, since this const method does not store the answer; only a clone keeps it.
std::string SvDocVersBinding::GetFilespec() const {
  if (native_ == nullptr) return {};
  if (!native_->file_spec.empty()) return native_->file_spec;
  // The binding lives just for this question. The file comes back as a string of its own, so it
  // stays valid after the binding is destroyed.
  KVDocumentBinding document(native_->Product(), native_->Version(), native_->Third(), nullptr);
  int failed = 0;
  std::string file = document.Document()->ShowFilespec(failed);
  return failed == 0 ? file : std::string();
}

// For product p, version w, document plain.txt and document version 1 this gives
// "(p;w)plain.txt;1".
std::string SvDocVersBinding::GetIdentity() const {
  if (native_ == nullptr) return {};
  return "(" + native_->Product() + ";" + native_->Version() + ")" + native_->Third() + ";" + native_->doc_version;
}

int SvDocVersBinding::IsWorking() const { return native_ ? native_->Has(SV_WORKING) : 0; }
// The kind is told from the document name alone, so a name such as attr.oaf answers 1 whatever the
// file holds and whether or not it exists.
int SvDocVersBinding::IsAttributeFile() const {
  return native_ != nullptr && cstr_Match(native_->Third(), "*.oaf") != 0 ? 1 : 0;
}

// The file is fetched once and used for both tests, as GetFilespec may have to ask the document.
// An unknown file counts as not existing, without a look at the disk.
int SvDocVersBinding::ExistOnDisk() const {
  std::string file = GetFilespec();
  return !file.empty() && rafcc_Exists(file) != 0 ? 1 : 0;
}

// This value is the drop target and the argument the dragged one. An attribute file as target
// refuses before the item rule is asked, as does a missing argument or a target without an item.
int SvDocVersBinding::DNDCopyToMeOK(const SvDocVersBinding* doc_version) const {
  TreeItem* item = Item();
  if (doc_version == nullptr || item == nullptr || IsAttributeFile()) return 0;
  return item_DNDCopyDocVersOK(doc_version->Item(), item);
}
