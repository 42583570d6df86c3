// Drops from other windows and programs on the item under the pointer:
// files, document identities, external products and aliases. The item
// must accept the drop; it alone is selected, and the coordinator tells the
// script what was dropped on it.
#include "base/names/path_names.h"
#include "client/items/item_tree.h"
#include "client/model/view_model.h"
#include "client/views/product_view.h"
#include "client/views/version_view.h"
#include "client/views/view_coordinator.h"

TreeItem* ViewBase::TakeDropAt(int x, int y) {
  TreeItem* item = ItemAt(x, y);
  // Asked with the key state of the drag's last move, as the feedback was:
  // what showed as accepted is what is taken.
  const int accepted = drag_.dragging ? AcceptsDrop(item, drag_.keys)
                                      : item_IsSelectable(item) != 0 && ValidateDrop(item, drag_.keys) != 0;
  if (accepted == 0) return nullptr;
  ClearSearch();
  DeselectAll();
  item->state |= ITEM_SELECTED;
  drag_.taken = true;
  Repaint(0, 0, 0, 0);
  return item;
}

int ViewBase::RefuseDrop(std::string why) {
  drop_refusal_ = std::move(why);
  return -1;
}

void ViewBase::ShowDropRefusal() {
  if (drop_refusal_.empty()) return;
  ShowMessage(drop_refusal_);
  drop_refusal_.clear();
}

int ViewBase::DropFile(const std::string& path, const std::string& name, int x, int y) {
  TreeItem* item = TakeDropAt(x, y);
  if (item == nullptr) return -1;
  BusyCursor(1);
  std::string why;
  int taken = FileDropped(path, name, item, &why);
  BusyCursor(0);
  return taken == 0 ? 0 : RefuseDrop(why);
}

int ViewBase::DropDocument(const std::string& identity, const std::string& name, int x, int y,
                           const std::string& carried_file) {
  TreeItem* item = TakeDropAt(x, y);
  if (item == nullptr) return -1;
  std::string path;
  std::string file_name = name;
  if (Model().DocumentFile(identity, path, file_name) != 0) {
    if (carried_file.empty())
      return RefuseDrop("Drop not taken: " + identity + " names no document with a file here");
    path = carried_file;
    if (file_name.empty()) file_name = path_SelectParts(carried_file, PATH_NAME | PATH_EXTENSION);
  }
  BusyCursor(1);
  std::string why;
  int taken = FileDropped(path, file_name, item, &why);
  BusyCursor(0);
  return taken == 0 ? 0 : RefuseDrop(why);
}

int ProductViewController::FileDropped(const std::string& path, const std::string& name, TreeItem* item,
                                       std::string* why) {
  return coordinator_ != nullptr ? coordinator_->DropFileInProductView(path, name, item, why) : -1;
}

int ProductViewController::DropExternalProduct(const std::string& text, int x, int y) {
  TreeItem* item = TakeDropAt(x, y);
  if (item == nullptr) return -1;
  BusyCursor(1);
  std::string why;
  int taken = coordinator_ != nullptr ? coordinator_->DropExternalProduct(text, item, &why) : -1;
  BusyCursor(0);
  return taken == 0 ? 0 : RefuseDrop(why);
}

int VersionViewController::FileDropped(const std::string& path, const std::string& name, TreeItem* item,
                                       std::string* why) {
  return coordinator_ != nullptr ? coordinator_->DropFileInVersionView(path, name, item, why) : -1;
}

int VersionViewController::DropAlias(const std::string& product, const std::string& alias, int x, int y) {
  TreeItem* item = ItemAt(x, y);
  if (item == nullptr || !item->IsKind(KIND_VERSION)) return -1;
  if (TakeDropAt(x, y) == nullptr) return -1;
  BusyCursor(1);
  std::string why;
  int taken = coordinator_ != nullptr ? coordinator_->DropAliasOnVersion(product, alias, item, &why) : -1;
  BusyCursor(0);
  return taken == 0 ? 0 : RefuseDrop(why);
}
