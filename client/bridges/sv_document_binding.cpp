// SVDocument: the document's names, file and identity, the item's rules
// (none for attribute files but opening), the engine's unupdate question,
// and owner and access questions through the object-model document.
#include <string>

#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "client/bridges/sv_bindings.h"
#include "client/items/item_rules.h"
#include "engine/commands/life.h"

namespace {

// The name alone decides, not the file's content: "notes.oaf" gives 1, "notes.txt" gives 0.
int NamesAttributeFile(std::string_view document) { return cstr_Match(document, "*.oaf") != 0 ? 1 : 0; }

// Product "P", version "1.0", document "a.c" and document version "1.2" give "(P;1.0)a.c;1.2". An
// empty document version still leaves the last semicolon, "(P;1.0)a.c;", which is why UnUpdateOK
// builds its own text for that case.
std::string Identity(std::string_view product, std::string_view version, std::string_view document,
                     std::string_view doc_version) {
  return "(" + std::string(product) + ";" + std::string(version) + ")" + std::string(document) + ";" +
         std::string(doc_version);
}

}  // namespace

SvDocumentBinding::SvDocumentBinding(std::string_view product, std::string_view version, std::string_view document,
                                     std::string_view parent_path)
    : native_(std::make_unique<SvNativeDocument>(product, version, document, parent_path)) {}

std::unique_ptr<SvDocumentBinding> SvDocumentBinding::Clone() const {
  // An empty binding clones to another empty binding, not to a null pointer, so the caller can
  // call the copy's members at once.
  if (native_ == nullptr) return std::make_unique<SvDocumentBinding>(nullptr);
  // The constructor takes just the four names. Whatever else the native document holds has to be
  // carried over by hand below; a field added there and forgotten here would be lost when a script
  // copies the value.
  auto copy = std::make_unique<SvNativeDocument>(native_->Product(), native_->Version(), native_->Third(),
                                                 native_->ProductPath());
  copy->SetItemId(native_->ItemId());
  copy->state = native_->state;
  copy->doc_version = native_->doc_version;
  copy->file_spec = native_->file_spec;
  return std::make_unique<SvDocumentBinding>(std::move(copy));
}

// The native object's third name is the document's name in this class.
std::string SvDocumentBinding::GetDocumentName() const { return native_ ? native_->Third() : std::string(); }
std::string SvDocumentBinding::GetDocVersName() const { return native_ ? native_->doc_version : std::string(); }
std::string SvDocumentBinding::GetProductName() const { return native_ ? native_->Product() : std::string(); }
std::string SvDocumentBinding::GetVersionName() const { return native_ ? native_->Version() : std::string(); }
std::string SvDocumentBinding::GetProductPath() const { return native_ ? native_->ProductPath() : std::string(); }
std::string SvDocumentBinding::GetFilespec() const { return native_ ? native_->file_spec : std::string(); }

std::string SvDocumentBinding::GetIdentity() const {
  if (native_ == nullptr) return {};
  return Identity(native_->Product(), native_->Version(), native_->Third(), native_->doc_version);
}

int SvDocumentBinding::IsWorking() const { return native_ ? native_->Has(SV_WORKING) : 0; }

int SvDocumentBinding::ExistOnDisk() const {
  // Without a stored file specification the answer is 0 and the disk is not asked.
  if (native_ == nullptr || native_->file_spec.empty()) return 0;
  return rafcc_Exists(native_->file_spec) != 0 ? 1 : 0;
}

int SvDocumentBinding::IsAttributeFile() const { return native_ ? NamesAttributeFile(native_->Third()) : 0; }

std::string SvDocumentBinding::GetOwner() const {
  if (native_ == nullptr) return {};
  int failed = 0;
  std::string owner = native_->Handle().Document()->ShowOwner(failed);
  // A failed question gives the same empty text as a binding without a native object, so callers
  // cannot tell the two apart.
  return failed == 0 ? owner : std::string();
}

int SvDocumentBinding::IsOwner() const {
  if (native_ == nullptr) return 0;
  int failed = 0;
  // The answer comes from the modify-access question on the stored handle, not from comparing
  // names with GetOwner.
  int answer = native_->Handle().Document()->HasModifyAccess(failed);
  return failed == 0 && answer != 0 ? 1 : 0;
}

// Asked on a fresh handle, so that no state the stored one keeps answers.
int SvDocumentBinding::HasModifyAccess() const {
  if (native_ == nullptr) return 0;
  KVDocumentBinding fresh(native_->Product(), native_->Version(), native_->Third(), nullptr);
  int failed = 0;
  int answer = fresh.Document()->HasModifyAccess(failed);
  // A failed question counts as no access, whatever answer came with it.
  return failed == 0 && answer != 0 ? 1 : 0;
}

// In this and the next five tests an attribute file is refused before the item's rule is asked. An
// empty binding counts as no attribute file, so there the rule itself has to answer for the
// missing item.
int SvDocumentBinding::UpdateOK() const { return IsAttributeFile() ? 0 : item_UpdateDocOK(Item()); }
int SvDocumentBinding::ReleaseOK() const { return IsAttributeFile() ? 0 : item_ReleaseDocOK(Item()); }
int SvDocumentBinding::DeleteOK() const { return IsAttributeFile() ? 0 : item_DeleteDocOK(Item()); }
int SvDocumentBinding::CopyToMeOK() const { return IsAttributeFile() ? 0 : item_CopyToMeOK(Item()); }
int SvDocumentBinding::LockOK() const { return IsAttributeFile() ? 0 : item_LockOK(Item()); }
int SvDocumentBinding::UnLockOK() const { return IsAttributeFile() ? 0 : item_UnLockOK(Item()); }
int SvDocumentBinding::OpenOK() const { return item_OpenOK(Item()); }

int SvDocumentBinding::UnUpdateOK() const {
  // The null test must come first, as the names are read from native_ below. The item's rule comes
  // before the engine, so a document it refuses costs no reading of the product database.
  if (native_ == nullptr || IsAttributeFile() || item_UnUpdateOK(Item()) == 0) return 0;
  // The document in its working version; a document version names one
  // entry of that version.
  std::string identity = native_->doc_version.empty()
                             ? "(" + native_->Product() + ";" + native_->Version() + ")" + native_->Third()
                             : GetIdentity();
  std::string line;
  // Success alone is not enough: the engine must also have filled in a line, otherwise there is
  // nothing to go back to and the answer is 0.
  return cmd_UnupdateDocument(identity, "UnUpdateOK", nullptr, line) == 0 && !line.empty() ? 1 : 0;
}

int SvDocumentBinding::DNDCopyToMeOK(const SvDocumentBinding* document) const {
  TreeItem* item = Item();
  // These tests cover this value's own item and name; of the argument just the pointer is checked,
  // and its item goes to the rule as it is.
  if (document == nullptr || item == nullptr || IsAttributeFile()) return 0;
  return item_DNDCopyToMeOK(document->Item(), item);
}
