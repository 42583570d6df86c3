/*
 * Translates between the script's SV values and the items of the two view trees. A call that names
 * something sends its value through FindItem, and the action then runs on the item found, or on
 * none. Selections and drags go the other way: the view collects the items of one kind and Values
 * wraps them as new SV values. After a repaint or relayout the product side also has the
 * coordinator update its context, which the version side does not do. No item is kept between
 * calls, so each call looks its item up again in the tree as it then stands.
 */
#include "client/views/view_providers.h"

#include "client/bridges/sv_bindings.h"
#include "client/items/item_paths.h"
#include "client/items/item_tree.h"
#include "client/views/product_view.h"
#include "client/views/version_view.h"
#include "client/views/view_coordinator.h"

namespace {

// Keeps the order of the items but leaves out those for which make gives no value, so the list can
// be shorter than items and never holds a null.
template <class Make>
BindingList Values(const std::vector<TreeItem*>& items, Make make) {
  BindingList list;
  for (TreeItem* item : items)
    if (auto value = make(item); value != nullptr) list.push_back(std::move(value));
  return list;
}

// The value's item when it still lies in this tree.
TreeItem* OwnItem(const SvBinding* value, TreeItem* tree) {
  TreeItem* item = value != nullptr ? value->Item() : nullptr;
  // An item that is no longer part of this tree, or belongs to the other view's, counts as none;
  // the callers then go on to search by names.
  return item != nullptr && itemtree_Contains(tree, item) != nullptr ? item : nullptr;
}

}  // namespace

// --- Product view ---------------------------------------------------------------

TreeItem* ProductViewProvider::FindItem(const SvBinding* value) {
  if (value == nullptr) return nullptr;
  if (TreeItem* item = OwnItem(value, view_->root()); item != nullptr) return item;
  std::string product, version, document, path;
  // Without an item of its own the value is resolved in two steps: the path leads to the owning
  // product, then the document name is looked for among that product's children. A value with a
  // path but no document name stands for the product itself.
  SvValue_GetDocumentParts(value, product, version, document, path);
  TreeItem* owner = ItemPath(nullptr).Find(view_->root(), path);
  if (owner == nullptr || document.empty()) return owner;
  // Only direct children are searched, and the first document with the name wins. A document that
  // is not there answers none rather than its product, so that an action meant for a document does
  // not land on the product.
  for (TreeItem* child = owner->children(); child != nullptr; child = child->next())
    if (child->IsKind(KIND_DOCUMENT) && child->HasName(document)) return child;
  return nullptr;
}

BindingList ProductViewProvider::SelectedProducts() {
  std::vector<TreeItem*> items;
  view_->CollectSelected(KIND_ANY_PRODUCT, items);
  return Values(items, [](TreeItem* item) { return SvValue_FromProductItem(item); });
}

BindingList ProductViewProvider::SelectedDocuments() {
  std::vector<TreeItem*> items;
  view_->CollectSelected(KIND_DOCUMENT, items);
  return Values(items, [](TreeItem* item) { return SvValue_FromDocumentItem(item); });
}

BindingList ProductViewProvider::DraggedProducts() {
  std::vector<TreeItem*> items;
  view_->CollectDragged(KIND_ANY_PRODUCT, items);
  // Products that are not on disk cannot be dragged, though SelectedProducts still reports them:
  // of three dragged products with one missing, the script gets two values.
  std::erase_if(items, [](TreeItem* item) { return item->ExistsOnDisk() == 0; });
  return Values(items, [](TreeItem* item) { return SvValue_FromProductItem(item); });
}

BindingList ProductViewProvider::DraggedDocuments() {
  std::vector<TreeItem*> items;
  view_->CollectDragged(KIND_DOCUMENT, items);
  return Values(items, [](TreeItem* item) { return SvValue_FromDocumentItem(item); });
}

void ProductViewProvider::Repaint(const SvBinding* value) {
  // The context is updated even when the value names no item; the view is then handed null.
  view_->RepaintItem(FindItem(value));
  coordinator_->UpdateContext();
}

void ProductViewProvider::RefreshWindow(const SvBinding* value) {
  view_->Relayout(FindItem(value));
  coordinator_->UpdateContext();
}

// The value's version, when it names one, is the version the product is
// shown in (the version window's double click); the product is opened and
// laid out, so that what was filled is seen and the next double click on it
// collapses what is shown rather than what was filled unseen.
void ProductViewProvider::Expand(const SvBinding* product) {
  TreeItem* item = FindItem(product);
  // A value that resolves to a document, or to nothing, is ignored.
  if (item == nullptr || !item->IsKind(KIND_ANY_PRODUCT)) return;
  std::string name, version, document, path;
  SvValue_GetDocumentParts(product, name, version, document, path);
  view_->ShowVersion(item, version);
}

void ProductViewProvider::Compress(const SvBinding* product) {
  TreeItem* item = FindItem(product);
  // Only the child list is given up; the product item itself stays in the tree. Pointers to items
  // below it must not be used afterwards. Neither layout nor repaint happens here, that is left to
  // RefreshWindow.
  if (item != nullptr && item->IsKind(KIND_ANY_PRODUCT)) itemtree_FreeList(std::move(item->children_head()));
}

void ProductViewProvider::Select(const SvBinding* value, int flag) {
  TreeItem* item = FindItem(value);
  if (item == nullptr) return;
  // Clearing works on whatever item was found, while setting asks item_IsSelectable first. Only
  // the state bit changes here, nothing is painted.
  if (flag == 0) item->state &= ~ITEM_SELECTED;
  else if (item_IsSelectable(item)) item->state |= ITEM_SELECTED;
}

void ProductViewProvider::DeSelectAll() { view_->DeselectAll(); }

void ProductViewProvider::DefaultDocumentAction(const SvBinding* document) { view_->OpenDocument(FindItem(document)); }

void ProductViewProvider::EditAction(const SvBinding* document, const std::string& program) {
  view_->EditDocument(FindItem(document), program);
}

void ProductViewProvider::DisplayAttributeFiles(int flag) {
  // The flag is turned round on its way: the view is told what to hide, so 0 is the case that
  // passes the attribute file pattern.
  view_->SetHiddenPattern(flag != 0 ? "" : ProductViewController::kAttributeFiles);
}

void ProductViewProvider::SetMaxProductLen(int length) { view_->painter().SetMaxProductLength(length); }

void ProductViewProvider::EnableProductCallbacks(int flag) { view_->painter().SetShowIcons(flag); }

void ProductViewProvider::SetLockIcon(std::string_view file) { view_->painter().SetLockIcon(file); }

int ProductViewProvider::ReadFolderCache(std::string_view file) { return view_->painter().ReadFolderCache(file); }

// --- Version view -----------------------------------------------------------------

TreeItem* VersionViewProvider::FindItem(const SvBinding* value) {
  if (value == nullptr) return nullptr;
  if (TreeItem* item = OwnItem(value, view_->root()); item != nullptr) return item;
  // The version tree needs no path: the version, alias and document version names are read from
  // the value and go to the view together, which picks the item from them.
  std::string version, alias, docvers;
  SvValue_GetVersionParts(value, version, alias, docvers);
  return view_->FindItem(version, alias, docvers);
}

BindingList VersionViewProvider::SelectedVersions() {
  std::vector<TreeItem*> items;
  view_->CollectSelected(KIND_VERSION, items);
  return Values(items, [](TreeItem* item) { return SvValue_FromVersionItem(item); });
}

BindingList VersionViewProvider::SelectedAliases() {
  std::vector<TreeItem*> items;
  view_->CollectSelected(KIND_ALIAS, items);
  return Values(items, [](TreeItem* item) { return SvValue_FromAliasItem(item); });
}

BindingList VersionViewProvider::SelectedDocVers() {
  std::vector<TreeItem*> items;
  view_->CollectSelected(KIND_DOCVERS, items);
  return Values(items, [](TreeItem* item) { return SvValue_FromDocVersItem(item); });
}

BindingList VersionViewProvider::DraggedVersions() {
  std::vector<TreeItem*> items;
  view_->CollectDragged(KIND_VERSION, items);
  return Values(items, [](TreeItem* item) { return SvValue_FromVersionItem(item); });
}

BindingList VersionViewProvider::DraggedAliases() {
  std::vector<TreeItem*> items;
  view_->CollectDragged(KIND_ALIAS, items);
  return Values(items, [](TreeItem* item) { return SvValue_FromAliasItem(item); });
}

BindingList VersionViewProvider::DraggedDocVers() {
  std::vector<TreeItem*> items;
  view_->CollectDragged(KIND_DOCVERS, items);
  return Values(items, [](TreeItem* item) { return SvValue_FromDocVersItem(item); });
}

std::unique_ptr<SvBinding> VersionViewProvider::DisplayedProduct() {
  // There are two ways to answer none: the version view shows no product, or the coordinator has
  // no item for the one shown.
  if (view_->product().empty()) return nullptr;
  TreeItem* item = coordinator_->ShownProductItem();
  return item != nullptr ? SvValue_FromProductItem(item) : nullptr;
}

void VersionViewProvider::Repaint(const SvBinding* value) { view_->RepaintItem(FindItem(value)); }

void VersionViewProvider::RefreshWindow(const SvBinding* value) { view_->Relayout(FindItem(value)); }

// Can also be called through VersionViewRefresher, by code that knows nothing else of this class.
void VersionViewProvider::RefreshFromDisk(int flag) { view_->RefreshFromDisk(flag); }

void VersionViewProvider::Select(const SvBinding* value, int flag) {
  TreeItem* item = FindItem(value);
  if (item == nullptr) return;
  // The same rule as in the product view: clearing is unconditional, setting needs a selectable
  // item.
  if (flag == 0) item->state &= ~ITEM_SELECTED;
  else if (item_IsSelectable(item)) item->state |= ITEM_SELECTED;
}

void VersionViewProvider::DeSelectAll() { view_->DeselectAll(); }
