// What the coordinator tells the script: which callback an event of a view
// means, decided by the kinds of the items and the item rules. Without a
// script (none was given to Build) nothing is told and every question
// answers 0.
#include "base/text/cstr.h"
#include "base/text/printable_text.h"
#include "client/items/item_tree.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_script.h"

namespace {

// A null item is no attribute file. Only the document slot's text is matched, so an item of
// whatever kind counts when that text ends in ".oaf".
bool IsAttributeFile(const TreeItem* item) {
  return item != nullptr && cstr_Match(item->GetText(SLOT_DOCUMENT), "*.oaf") != 0;
}

// The kind may be several kinds joined with |, and one of them is enough. Null has no kind, so the
// callers below can pass an item they have not tested.
bool Is(const TreeItem* item, int kind) { return item != nullptr && item->IsKind(kind) != 0; }

}  // namespace

void ViewCoordinator::ProductSelectionChanged() {
  if (script_ != nullptr) script_->ProductSelectionChanged();
}

void ViewCoordinator::VersionSelectionChanged() {
  if (script_ != nullptr) script_->VersionSelectionChanged();
}

// A foot line may quote a damaged list's line: its control bytes are shown
// as the console writes them, so that a NUL does not end the line there
// and an ESC is not drawn as a box.
void ViewCoordinator::ProductFootMessage(std::string_view text) {
  // The callback gets the printable form, not the raw bytes; VersionProductChanged below passes
  // its text unchanged.
  if (script_ != nullptr) script_->ProductFootMessage(msg_Printable(text, true));
}

void ViewCoordinator::VersionFootMessage(std::string_view text) {
  if (script_ != nullptr) script_->VersionFootMessage(msg_Printable(text, true));
}

void ViewCoordinator::VersionProductChanged(std::string_view text) {
  if (script_ != nullptr) script_->VersionProductChanged(text);
}

int ViewCoordinator::ValidateProductDrag() { return script_ != nullptr ? script_->ValidateProductDrag() : 0; }

int ViewCoordinator::ValidateVersionDrag() { return script_ != nullptr ? script_->ValidateVersionDrag() : 0; }

// Answers for a drag that is still moving: the script decides, with `data` handed on as it came.
// The item rules are not asked here, but by the drop methods for files and external products.
int ViewCoordinator::ValidateDropInProductView(TreeItem* item, int data) {
  if (script_ == nullptr || item == nullptr) return 0;
  if (Is(item, KIND_DOCUMENT)) return script_->ValidateDropOnDocument(data, item);
  // A product that is not on disk answers 0 without the script being asked.
  if (Is(item, KIND_ANY_PRODUCT) && item->ExistsOnDisk() != 0) return script_->ValidateDropOnProduct(data, item);
  return 0;
}

int ViewCoordinator::ValidateDropInVersionView(TreeItem* item, int data) {
  if (script_ == nullptr || item == nullptr) return 0;
  if (Is(item, KIND_VERSION)) return script_->ValidateDropOnVersion(data, item);
  // With data 0 a DOCVERS item answers 0 at once, while a version above is put to the script
  // whatever the data is.
  if (Is(item, KIND_DOCVERS)) return data == 0 ? 0 : script_->ValidateDropOnDocVers(data, item);
  return 0;
}

void ViewCoordinator::DropInProductView(TreeItem* source, TreeItem* target) {
  if (script_ == nullptr || source == nullptr || target == nullptr || source == target) return;
  if (Is(source, KIND_DOCUMENT)) {
    // Only the target is tested for an attribute file: "a.oaf" dropped on "b.c" reaches the
    // script, "b.c" dropped on "a.oaf" does not.
    if (Is(target, KIND_DOCUMENT) && !IsAttributeFile(target)) script_->DropDocumentOnDocument(source, target);
    else if (Is(target, KIND_ANY_PRODUCT) && target->ExistsOnDisk() != 0) script_->DropDocumentOnProduct(source, target);
    // A document that found no fitting target ends here without a word to the script.
    return;
  }
  // Here the source must exist on disk and the target need not; for a document dropped on a
  // product it is the target that must.
  if (Is(source, KIND_ANY_PRODUCT) && source->ExistsOnDisk() != 0 && Is(target, KIND_ANY_PRODUCT))
    script_->DropProductOnProduct(source, target);
}

void ViewCoordinator::DropInVersionView(TreeItem* source, TreeItem* target) {
  if (script_ == nullptr || source == nullptr || target == nullptr || source == target) return;
  if (Is(source, KIND_VERSION)) return;
  if (Is(source, KIND_ALIAS)) {
    // An alias dropped on the version it already hangs under changes nothing, so the script is not
    // called.
    if (Is(target, KIND_VERSION) && source->parent() != target) script_->DropAliasOnVersion(source, target);
    return;
  }
  // In this view it is the dragged item that must not be an attribute file.
  if (!Is(source, KIND_DOCVERS) || IsAttributeFile(source)) return;
  if (Is(target, KIND_DOCVERS)) {
    // The numbers are compared as text without regard to case: "3" dropped on "3" is ignored, "3"
    // dropped on "4" is told to the script.
    if (cstr_CompareNoCase(source->GetText(SLOT_NUMBER), target->GetText(SLOT_NUMBER)) != 0)
      script_->DropDocVersOnDocVers(source, target);
  } else if (Is(target, KIND_VERSION) && source->parent() != target) {
    script_->DropDocVersOnVersion(source, target);
  }
}

void ViewCoordinator::ProductDragEnded() {
  if (script_ != nullptr) script_->ProductDragEnded();
}

void ViewCoordinator::VersionDragEnded() {
  if (script_ != nullptr) script_->VersionDragEnded();
}

// An item of another kind, or null, is ignored here and in the three actions that follow, so the
// script's callback can rely on the kind.
void ViewCoordinator::DocumentAction(TreeItem* item) {
  if (script_ != nullptr && Is(item, KIND_DOCUMENT)) script_->DocumentAction(item);
}

void ViewCoordinator::VersionAction(TreeItem* item) {
  if (script_ != nullptr && Is(item, KIND_VERSION)) script_->VersionAction(item);
}

void ViewCoordinator::DocVersAction(TreeItem* item) {
  if (script_ != nullptr && Is(item, KIND_DOCVERS)) script_->DocVersAction(item);
}

void ViewCoordinator::AliasAction(TreeItem* item) {
  if (script_ != nullptr && Is(item, KIND_ALIAS)) script_->AliasAction(item);
}

void ViewCoordinator::ProductBackgroundMenu(TreeItem* item) {
  if (script_ == nullptr) return;
  // The script is told in either case: an item of a kind that does not belong here becomes null,
  // and the menu is then one for no item.
  script_->ProductBackgroundMenu(Is(item, KIND_ANY_PRODUCT | KIND_DOCUMENT) ? item : nullptr);
}

void ViewCoordinator::VersionBackgroundMenu(TreeItem* item) {
  if (script_ == nullptr) return;
  script_->VersionBackgroundMenu(Is(item, KIND_VERSION | KIND_DOCVERS | KIND_ALIAS) ? item : nullptr);
}

// Without a script this answers -1, not 0, and `out` is emptied first so that a caller never reads
// an older text from it.
int ViewCoordinator::ProductIcon(std::string_view product, std::string_view version, std::string& out) {
  out.clear();
  return script_ != nullptr ? script_->ProductIcon(product, version, out) : -1;
}

int ViewCoordinator::ProductLabel(std::string_view product, std::string_view version, std::string& out) {
  // Emptied before the script runs, as for the icon, so text left from an earlier call cannot pass
  // for a label.
  out.clear();
  return script_ != nullptr ? script_->ProductLabel(product, version, out) : -1;
}
