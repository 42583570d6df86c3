/*
 * Passes what happens in the product and version views on to the callback objects held by set_.
 * Each call fetches the product or the version callbacks afresh, wraps the tree items or dropped
 * data it was given in script values, and makes the matching callback. A missing set or callback
 * object is an ordinary state: notifications then do nothing, and questions return a fixed answer,
 * which is 0 for validations, DROP_IGNORED for drops from outside and -1 for icons and labels. No
 * state is kept here between calls.
 */
#include "client/views/callback_script.h"

#include "client/bridges/sv_bindings.h"
#include "client/bridges/view_callbacks.h"
#include "client/items/tree_item.h"

namespace {

// Null both when there is no set and when the set has no product callbacks, so callers need a
// single test.
ProductViewCallbacks* Products(ViewCallbackSet* set) { return set != nullptr ? set->GetProductCallbacks() : nullptr; }
VersionViewCallbacks* Versions(ViewCallbackSet* set) { return set != nullptr ? set->GetVersionCallbacks() : nullptr; }

}  // namespace

void CallbackViewScript::ProductSelectionChanged() {
  if (auto* c = Products(set_)) c->SelectionChanged();
}

void CallbackViewScript::VersionSelectionChanged() {
  if (auto* c = Versions(set_)) c->SelectionChanged();
}

void CallbackViewScript::ProductFootMessage(std::string_view text) {
  if (auto* c = Products(set_)) c->FootMessage(text);
}

void CallbackViewScript::VersionFootMessage(std::string_view text) {
  if (auto* c = Versions(set_)) c->FootMessage(text);
}

// Goes to the version callbacks although it carries a product: it is the version view whose
// product changed.
void CallbackViewScript::VersionProductChanged(std::string_view product) {
  if (auto* c = Versions(set_)) c->ProductChanged(product);
}

// With no callbacks the answer is 0, the same value a callback may give, so the caller cannot tell
// the two apart.
int CallbackViewScript::ValidateProductDrag() {
  auto* c = Products(set_);
  return c != nullptr ? c->ValidateDrag() : 0;
}

int CallbackViewScript::ValidateVersionDrag() {
  auto* c = Versions(set_);
  return c != nullptr ? c->ValidateDrag() : 0;
}

// Asked of the set itself, not of its product or version callbacks, so it works when neither of
// those is there.
void CallbackViewScript::DisplayVersionWindow() {
  if (set_ != nullptr) set_->DisplayVersionWindow();
}

// An empty text stands for a missing set.
std::string CallbackViewScript::LastError() const { return set_ != nullptr ? set_->LastError() : std::string(); }

// The side is chosen by the target: documents and products ask the product callbacks, versions and
// docvers the version callbacks. The wrapper made for the item is a temporary that lasts until the
// callback has returned, which is why get() can be passed directly; storing that pointer in a
// variable first would leave it dangling.
int CallbackViewScript::ValidateDropOnDocument(int data, TreeItem* document) {
  auto* c = Products(set_);
  return c != nullptr ? c->ValidateDropOnDocument(data, SvValue_FromDocumentItem(document).get()) : 0;
}

int CallbackViewScript::ValidateDropOnProduct(int data, TreeItem* product) {
  auto* c = Products(set_);
  return c != nullptr ? c->ValidateDropOnProduct(data, SvValue_FromProductItem(product).get()) : 0;
}

int CallbackViewScript::ValidateDropOnVersion(int data, TreeItem* version) {
  auto* c = Versions(set_);
  return c != nullptr ? c->ValidateDropOnVersion(data, SvValue_FromVersionItem(version).get()) : 0;
}

int CallbackViewScript::ValidateDropOnDocVers(int data, TreeItem* docvers) {
  auto* c = Versions(set_);
  return c != nullptr ? c->ValidateDropOnDocVers(data, SvValue_FromDocVersItem(docvers).get()) : 0;
}

// The drops between two tree items return nothing, so a caller does not learn whether a callback
// was there to take them. Source and target are wrapped separately, each by the function for its
// own kind, and both wrappers last for the whole call.
void CallbackViewScript::DropDocumentOnDocument(TreeItem* source, TreeItem* target) {
  if (auto* c = Products(set_))
    c->DropDocumentOnDocument(SvValue_FromDocumentItem(source).get(), SvValue_FromDocumentItem(target).get());
}

void CallbackViewScript::DropDocumentOnProduct(TreeItem* source, TreeItem* target) {
  if (auto* c = Products(set_))
    c->DropDocumentOnProduct(SvValue_FromDocumentItem(source).get(), SvValue_FromProductItem(target).get());
}

void CallbackViewScript::DropProductOnProduct(TreeItem* source, TreeItem* target) {
  if (auto* c = Products(set_))
    c->DropProductOnProduct(SvValue_FromProductItem(source).get(), SvValue_FromProductItem(target).get());
}

// For an alias that is an item in a tree; the overload taking a product and an alias name serves
// one known only by its texts.
void CallbackViewScript::DropAliasOnVersion(TreeItem* alias, TreeItem* version) {
  if (auto* c = Versions(set_))
    c->DropAliasOnVersion(SvValue_FromAliasItem(alias).get(), SvValue_FromVersionItem(version).get());
}

void CallbackViewScript::DropDocVersOnDocVers(TreeItem* source, TreeItem* target) {
  if (auto* c = Versions(set_))
    c->DropDocVersOnDocVers(SvValue_FromDocVersItem(source).get(), SvValue_FromDocVersItem(target).get());
}

void CallbackViewScript::DropDocVersOnVersion(TreeItem* source, TreeItem* version) {
  if (auto* c = Versions(set_))
    c->DropDocVersOnVersion(SvValue_FromDocVersItem(source).get(), SvValue_FromVersionItem(version).get());
}

int CallbackViewScript::DropFileOnDocument(std::string_view file, std::string_view label, TreeItem* document) {
  // The value lives on this method's stack and is passed by address, so it is gone once the drop
  // returns.
  SvExternalFileBinding value(file, label);
  auto* c = Products(set_);
  // DROP_IGNORED tells the caller that nobody handled the file, unlike the validations, which fall
  // back to 0.
  return c != nullptr ? c->DropFileOnDocument(&value, SvValue_FromDocumentItem(document).get()) : DROP_IGNORED;
}

int CallbackViewScript::DropFileOnProduct(std::string_view file, std::string_view label, TreeItem* product) {
  SvExternalFileBinding value(file, label);
  auto* c = Products(set_);
  return c != nullptr ? c->DropFileOnProduct(&value, SvValue_FromProductItem(product).get()) : DROP_IGNORED;
}

// The dropped product has no tree item here, so its three texts are bound into one value, while
// the target is wrapped as an item.
int CallbackViewScript::DropExternalProductOnProduct(std::string_view product, std::string_view version,
                                                      std::string_view root_path, TreeItem* target) {
  SvExternalProductBinding value(product, version, root_path);
  auto* c = Products(set_);
  return c != nullptr ? c->DropExternalProductOnProduct(&value, SvValue_FromProductItem(target).get()) : DROP_IGNORED;
}

int CallbackViewScript::DropFileOnDocVers(std::string_view file, std::string_view label, TreeItem* docvers) {
  SvExternalFileBinding value(file, label);
  auto* c = Versions(set_);
  return c != nullptr ? c->DropFileOnDocVers(&value, SvValue_FromDocVersItem(docvers).get()) : DROP_IGNORED;
}

int CallbackViewScript::DropAliasOnVersion(std::string_view product, std::string_view alias, TreeItem* version) {
  // The alias as another view named it: its product and name, no version.
  SvAliasBinding value(product, "", alias);
  // The target is a version, so this goes to the version callbacks even though the alias is
  // described by its product.
  auto* c = Versions(set_);
  return c != nullptr ? c->DropAliasOnVersion(&value, SvValue_FromVersionItem(version).get()) : DROP_IGNORED;
}

// Both calls go to the object fetched once at the top, in this order: the end of the drag first,
// then the notice that its items are handled. VersionDragEnded keeps the same order.
void CallbackViewScript::ProductDragEnded() {
  if (auto* c = Products(set_)) {
    c->DragEnded();
    c->DragItemsHandled();
  }
}

void CallbackViewScript::VersionDragEnded() {
  if (auto* c = Versions(set_)) {
    c->DragEnded();
    c->DragItemsHandled();
  }
}

void CallbackViewScript::DocumentAction(TreeItem* document) {
  if (auto* c = Products(set_)) c->DocumentAction(SvValue_FromDocumentItem(document).get());
}

void CallbackViewScript::VersionAction(TreeItem* version) {
  if (auto* c = Versions(set_)) c->VersionAction(SvValue_FromVersionItem(version).get());
}

void CallbackViewScript::DocVersAction(TreeItem* docvers) {
  if (auto* c = Versions(set_)) c->DocVersAction(SvValue_FromDocVersItem(docvers).get());
}

void CallbackViewScript::AliasAction(TreeItem* alias) {
  if (auto* c = Versions(set_)) c->AliasAction(SvValue_FromAliasItem(alias).get());
}

// The kind of item under the menu picks the callback. No item, or one that is neither a product
// nor a document, gets the general background menu, so the null test must stay ahead of IsKind.
void CallbackViewScript::ProductBackgroundMenu(TreeItem* item) {
  auto* c = Products(set_);
  if (c == nullptr) return;
  if (item != nullptr && item->IsKind(KIND_ANY_PRODUCT)) c->ProductBGMenuAction(SvValue_FromProductItem(item).get());
  else if (item != nullptr && item->IsKind(KIND_DOCUMENT)) c->DocumentBGMenuAction(SvValue_FromDocumentItem(item).get());
  else c->BGMenuAction();
}

// As for products, with three kinds of its own: version, docvers and alias. Another kind or no
// item falls through to the general menu.
void CallbackViewScript::VersionBackgroundMenu(TreeItem* item) {
  auto* c = Versions(set_);
  if (c == nullptr) return;
  if (item != nullptr && item->IsKind(KIND_VERSION)) c->VersionBGMenuAction(SvValue_FromVersionItem(item).get());
  else if (item != nullptr && item->IsKind(KIND_DOCVERS)) c->DocVersBGMenuAction(SvValue_FromDocVersItem(item).get());
  else if (item != nullptr && item->IsKind(KIND_ALIAS)) c->AliasBGMenuAction(SvValue_FromAliasItem(item).get());
  else c->BGMenuAction();
}

int CallbackViewScript::ProductIcon(std::string_view product, std::string_view version, std::string& out) {
  auto* c = Products(set_);
  if (c == nullptr) return -1;
  // Starts as not asked, so a callback that leaves the flag alone counts as a failure. The -1
  // matters to ViewPainter::LookUp, which remembers an answer only on 0: an empty icon name with 0
  // is kept, one with -1 is asked for again.
  int not_asked = 1;
  c->GetProductIcon(product, version, out, not_asked);
  return not_asked != 0 ? -1 : 0;
}

int CallbackViewScript::ProductLabel(std::string_view product, std::string_view version, std::string& out) {
  auto* c = Products(set_);
  if (c == nullptr) return -1;
  // The same convention as in ProductIcon: only a callback that sets the flag to 0 makes its label
  // count as an answer.
  int not_asked = 1;
  c->GetProductLabel(product, version, out, not_asked);
  return not_asked != 0 ? -1 : 0;
}
