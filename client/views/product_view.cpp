// The product view's input and commands: clicks, double clicks, the
// background menu, the coordinator's commands and the selection context.
#include "client/views/product_view.h"

#include <algorithm>
#include <cerrno>

#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "client/bridges/sv_bindings.h"
#include "client/items/item_paths.h"
#include "client/items/item_rules.h"
#include "client/items/item_tree.h"
#include "client/launch/launch_document.h"
#include "client/model/view_model.h"
#include "client/views/version_view.h"
#include "client/views/view_coordinator.h"
#include "toolkit/windows/tk_events.h"

namespace {

// The kinds the product view selects.
constexpr int kSelectable = KIND_ANY_PRODUCT | KIND_DOCUMENT;
// The key that runs the deep search.
constexpr int kDeepSearchKey = TK_KEY_DOWN;

// Why a missing item cannot be opened: the file that is not there (a
// product's database, a document's file) and the system's word for it.
std::string MissingText(ViewModel& model, TreeItem& item) {
  std::string file = item.GetFilePath();
  if (item.IsKind(KIND_ANY_PRODUCT)) {
    const std::string location = file;
    if (model.ProductFile(item.GetText(SLOT_PRODUCT), location, file) != 0)
      return msg_Format("Illegal name in product database: '%s'", item.GetText(SLOT_PRODUCT));
  }
  struct stat status {};
  errno = 0;
  const int error = sys_Stat(file, status) != 0 && errno != 0 ? errno : ENOENT;
  return msg_Format("Open file: %s: %s", file, sys_StrError(error));
}

}  // namespace

ProductViewController::ProductViewController() {
  view_name_ = "product";
  hold_bit_ = VIEW_HOLD_PRODUCT_DRAG;
}

void ProductViewController::ScrollTo(TreeItem* item, int centre) {
  if (item == nullptr) return;
  if (centre == 0 && itemtree_IsFullyVisible(item, scroll_, window_width_, window_height_)) return;
  CentreOn(item);
}

void ProductViewController::NotifySelection() {
  if (coordinator_ == nullptr) return;
  coordinator_->UpdateContext();
  if (coordinator_->version_view() != nullptr) coordinator_->version_view()->FollowSelection();
  coordinator_->ProductSelectionChanged();
}

void ProductViewController::ShowMessage(const std::string& text) {
  if (coordinator_ != nullptr) coordinator_->ProductFootMessage(text);
}

int ProductViewController::ValidateDrop(TreeItem* item, int keys) {
  return coordinator_ != nullptr ? coordinator_->ValidateDropInProductView(item, keys) : 0;
}

// Every drop on a product makes something in its work version, and every
// drop on a document writes its working file.
int ProductViewController::TakesDrops(TreeItem* item) {
  if (item == nullptr) return 0;
  if (item->IsKind(KIND_ANY_PRODUCT)) return item_IsValidWorkingProduct(item);
  if (item->IsKind(KIND_DOCUMENT)) return item_CopyToMeOK(item);
  return 1;
}

int ProductViewController::ValidateDrag() {
  return coordinator_ != nullptr ? coordinator_->ValidateProductDrag() : 0;
}

int ProductViewController::InternalDrop(TreeItem* dragged, TreeItem* target) {
  if (coordinator_ == nullptr) return 0;
  BusyCursor(1);
  coordinator_->DropInProductView(dragged, target);
  BusyCursor(0);
  return 1;
}

int ProductViewController::KeyCommand(int code) {
  if (code != kDeepSearchKey || search_.empty()) return 0;
  DeepSearch();
  return 1;
}

void ProductViewController::Click(int x, int y) {
  TreeItem* item = ItemAt(x, y);
  const int selectable = item_IsSelectable(item);
  if (selectable) item->ComputeLabel();
  if (CountSelected(kSelectable) == 0 && !selectable) return;
  if (item != nullptr && itemtree_HitMarkAtViewPoint(item, x, y, scroll_) != 0) {
    // The corner mark shows the product's name whole, or cut again.
    const int width = item->geometry().Width();
    item->state ^= ITEM_UNABRIDGED;
    item->Measure();
    if (item->geometry().Width() != width) Relayout(item);
    else RepaintItem(item);
    return;
  }
  if (item != nullptr && item->Has(ITEM_SELECTED)) {
    // A click on the selection keeps it, so that it can be dragged.
    if (item->Has(ITEM_MISSING)) item->ExistsOnDisk();
    RepaintItem(item);
    return;
  }
  SelectOnly(item);
}

void ProductViewController::ToggleSelect(int x, int y) { ToggleItem(ItemAt(x, y)); }

void ProductViewController::ContextMenu(int x, int y) {
  if (coordinator_ != nullptr) coordinator_->ProductBackgroundMenu(ItemAt(x, y));
}

void ProductViewController::DoubleClick(int x, int y) {
  TreeItem* item = ItemAt(x, y);
  if (item == nullptr) return;
  if (!item->Has(ITEM_MISSING)) {
    // The disk may have changed since the item was drawn: a double click
    // looks again, so that what went away is marked and said at once.
    item->cache &= ~ITEM_CACHE_EXISTS;
    if (item->ExistsOnDisk() == 0) RepaintItem(item);
  }
  if (item->ExistsOnDisk() == 0) {
    // Nothing opens; the footer says why.
    Inform(MissingText(Model(), *item));
    return;
  }
  if (item->IsKind(KIND_DOCUMENT)) {
    if (coordinator_ != nullptr) coordinator_->DocumentAction(item);
    return;
  }
  if (item->IsKind(KIND_ANY_PRODUCT)) OpenOrCollapse(item);
}

void ProductViewController::OpenOrCollapse(TreeItem* item) {
  if (item->children() == nullptr) {
    if (coordinator_ != nullptr) coordinator_->BeginBusy();
    if (Fill(item) != 0) Relayout(item);
    if (coordinator_ != nullptr) coordinator_->EndBusy();
    return;
  }
  if (coordinator_ != nullptr) coordinator_->BeginBusy();
  ClearSearch();
  DeselectAll();
  Collapse(item);
  Relayout(item);
  NotifySelection();
  if (coordinator_ != nullptr) coordinator_->EndBusy();
}

void ProductViewController::Collapse(TreeItem* product) {
  if (product == nullptr) return;
  itemtree_FreeList(std::move(product->children_head()));
  if (item_IsSelectable(product)) product->state |= ITEM_SELECTED;
}

int ProductViewController::Expand(TreeItem* product) {
  if (product == nullptr || !product->IsKind(KIND_ANY_PRODUCT) || product->children() != nullptr) return 0;
  return Fill(product);
}

int ProductViewController::ShowVersion(TreeItem* product, std::string_view version) {
  if (product == nullptr || !product->IsKind(KIND_ANY_PRODUCT)) return 0;
  const std::string name = product->GetText(SLOT_PRODUCT);
  const bool other = !version.empty() && cstr_CompareNoCase(version, product->GetText(SLOT_VERSION)) != 0;
  if (!other) {
    // Opened in the version it shows; what it shows already stays as it is.
    // A version named is the person's choice all the same: it stays when
    // the list names another one.
    if (!version.empty()) chosen_versions_[cstr_CompareKey(name)] = Choice{name, std::string(version)};
    if (product->children() != nullptr) return 1;
    if (coordinator_ != nullptr) coordinator_->BeginBusy();
    const int filled = Fill(product);
    if (filled != 0) Relayout(product);
    if (coordinator_ != nullptr) coordinator_->EndBusy();
    return filled;
  }
  if (Model().VersionStamp(name, version).empty()) {
    // A list that cannot be read is what hides the version, not its absence.
    const std::string failure = Model().VersionFailure(name, version);
    Inform(!failure.empty() ? failure
                            : msg_Format("Version %s of folder %s does not exist. Select a new version in VersionView.",
                                         std::string(version), name));
    return 0;
  }
  if (coordinator_ != nullptr) coordinator_->BeginBusy();
  chosen_versions_[cstr_CompareKey(name)] = Choice{name, std::string(version)};
  product->SetText(SLOT_VERSION, std::string(version));
  // What was learnt of the version it showed (a work version or not, its
  // lock, its label) is asked again of this one.
  product->cache &= ~(ITEM_CACHE_WORKING | ITEM_CACHE_LOCK | ITEM_CACHE_LABEL | ITEM_CACHE_ICON);
  product->state &= ~(ITEM_WORKING | ITEM_LOCKED);
  product->Measure();
  // What it showed belongs to the version it was shown in.
  itemtree_FreeList(std::move(product->children_head()));
  const int shown = Fill(product);
  // The product is what the version window follows: selected, it shows the
  // version now shown as the current one.
  ClearSearch();
  DeselectAll();
  if (item_IsSelectable(product)) product->state |= ITEM_SELECTED;
  Relayout(product);
  NotifySelection();
  if (coordinator_ != nullptr) coordinator_->EndBusy();
  return shown;
}

void ProductViewController::DragEnded() {
  // Told once however the drag ends: the source's end and a drop inside the
  // same view each come here.
  if (FinishDrag() != 0 && coordinator_ != nullptr) coordinator_->ProductDragEnded();
  ShowDropRefusal();
}

void ProductViewController::DropEnded() { DragEnded(); }

std::string ProductViewController::DocumentIdentity(int index) {
  TreeItem* item = ConvertedItem(index);
  if (item == nullptr || !item->IsKind(KIND_DOCUMENT)) return {};
  std::string identity;
  item_DocumentIdentity(item, identity);
  return identity;
}

std::string ProductViewController::ProductIdentity(int index) {
  TreeItem* item = ConvertedItem(index);
  if (item == nullptr || !item->IsKind(KIND_ANY_PRODUCT)) return {};
  std::string text;
  ExternalProduct_FormatText(item->GetText(SLOT_PRODUCT), item->GetText(SLOT_VERSION), text);
  return text;
}

void ProductViewController::ExpandSelection() {
  std::vector<TreeItem*> selected;
  CollectSelected(KIND_ANY_PRODUCT, selected);
  TreeItem* last = nullptr;
  for (TreeItem* item : selected)
    if (item_CanExpand(item) && Expand(item) != 0) last = item;
  if (last != nullptr) Relayout(last);
}

void ProductViewController::CollapseSelection() {
  std::vector<TreeItem*> selected;
  CollectSelected(kSelectable, selected);
  // What each selected item collapses: a product its own children, a
  // document (or a product without children) its parent's.
  std::vector<TreeItem*> targets;
  for (TreeItem* item : selected) {
    if (!item_CanCollapse(item)) continue;
    TreeItem* target = item->IsKind(KIND_ANY_PRODUCT) && item->children() != nullptr ? item : item->parent();
    if (target != nullptr && std::find(targets.begin(), targets.end(), target) == targets.end())
      targets.push_back(target);
  }
  if (targets.empty()) return;
  // The walk meets a product before what hangs under it: the deepest go
  // first, so that no target is freed before its turn.
  DeselectAll();
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) Collapse(*it);
  Relayout(targets.front());
  if (coordinator_ != nullptr) coordinator_->UpdateContext();
}

void ProductViewController::EditSelection() {
  std::vector<TreeItem*> documents;
  CollectSelected(KIND_DOCUMENT, documents);
  for (TreeItem* item : documents) EditDocument(item, "");
}

void ProductViewController::OpenSelection() {
  std::vector<TreeItem*> documents;
  CollectSelected(KIND_DOCUMENT, documents);
  for (TreeItem* item : documents)
    if (item_OpenOK(item)) OpenDocument(item);
}

void ProductViewController::OpenDocument(TreeItem* document) {
  if (document == nullptr || !document->IsKind(KIND_DOCUMENT)) return;
  std::string identity;
  item_DocumentIdentity(document, identity);
  std::string message;
  const int copy = coordinator_ != nullptr ? coordinator_->TestOptions(VIEW_OPTION_COPY) : 0;
  if (launch_OpenDocument(identity, copy, message) == 0) Inform(message);
}

void ProductViewController::EditDocument(TreeItem* document, const std::string& program) {
  if (document == nullptr || !document->IsKind(KIND_DOCUMENT)) return;
  std::string identity;
  item_DocumentIdentity(document, identity);
  std::string message;
  const int copy = coordinator_ != nullptr ? coordinator_->TestOptions(VIEW_OPTION_COPY) : 0;
  if (launch_EditDocument(identity, copy, message, program) == 0) Inform(message);
}

void ProductViewController::GetContext(std::string& product, std::string& version, std::string& document,
                                       std::string& path, std::string& directory) {
  product.clear();
  version.clear();
  document.clear();
  path.clear();
  directory.clear();
  TreeItem* context = nullptr;
  TreeItem* only_document = nullptr;
  int documents = 0;
  bool mixed = false;
  CollectWalk(root_.get(), [&](TreeItem& item) {
    if (mixed || !item.Has(ITEM_SELECTED) || !item.IsKind(kSelectable)) return;
    TreeItem* owner = &item;
    if (item.IsKind(KIND_DOCUMENT)) {
      ++documents;
      only_document = &item;
      owner = item.parent();
    }
    if (context == nullptr) context = owner;
    else if (context != owner) mixed = true;
  });
  if (mixed || context == nullptr || context->ExistsOnDisk() == 0) return;
  product = context->GetText(SLOT_PRODUCT);
  version = context->GetText(SLOT_VERSION);
  directory = context->GetFilePath();
  ItemPath(context).GetPath(path);
  if (documents == 1) document = only_document->GetText(SLOT_DOCUMENT);
}
