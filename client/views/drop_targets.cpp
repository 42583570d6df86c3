// Drops from other windows and programs on the item under the pointer:
// files, document identities, external products and aliases. The item
// must accept the drop; it alone is selected, and the coordinator tells the
// script what was dropped on it.
#include "base/names/path_names.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "client/items/item_paths.h"
#include "client/items/item_tree.h"
#include "client/model/view_model.h"
#include "client/views/product_view.h"
#include "client/views/version_view.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_script.h"

int ViewBase::AcceptedFromElsewhere(TreeItem* item) {
  // Asked with the key state of the drag's last move, as the feedback was:
  // what showed as accepted is what is taken.
  return drag_.dragging ? AcceptsDrop(item, drag_.keys)
                        : item_IsSelectable(item) != 0 && ValidateDrop(item, drag_.keys) != 0;
}

int ViewBase::RefuseDropAt(int x, int y, std::string_view target) {
  TreeItem* item = DropItemAt(x, y);
  if (AcceptedFromElsewhere(item) == 0) {
    RefuseDrop(ViewCoordinator::RefusedWhilePassing(item));
    return 1;
  }
  std::string why = TakesDrops(item) == 0 ? TakesNoDrop(item, target) : std::string();
  if (why.empty()) return 0;
  RefuseDrop(std::move(why));
  return 1;
}

TreeItem* ViewBase::TakeDropAt(int x, int y) {
  TreeItem* item = DropItemAt(x, y);
  const int accepted = AcceptedFromElsewhere(item);
  // The drag showed it refused here, yet a source may drop all the same:
  // the footer says why nothing came of it.
  if (accepted == 0) {
    RefuseDrop(ViewCoordinator::RefusedWhilePassing(item));
    return nullptr;
  }
  // An item that takes no drop at all (a product without a work version)
  // was refused as the drag passed, too: the coordinator refuses the drop
  // with its reason, and the selection stays the one from before the drag.
  if (TakesDrops(item) == 0) return item;
  ClearSearch();
  DeselectAll();
  item->state |= ITEM_SELECTED;
  drag_.taken = true;
  Repaint(0, 0, 0, 0);
  return item;
}

namespace {

// The item's path, by its kind, as the views find their items again after
// a rebuild; "" for a kind that has none.
std::string PathOf(TreeItem* item) {
  std::string path;
  if (item->IsKind(KIND_ANY_PRODUCT)) ItemPath(item).GetPath(path);
  else if (item->IsKind(KIND_DOCUMENT)) DocumentItemPath(item).GetPath(path);
  else if (item->IsKind(KIND_DOCVERS)) DocVersItemPath(item).GetPath(path);
  else if (item->IsKind(KIND_VERSION)) VersionItemPath(item).GetPath(path);
  else if (item->IsKind(KIND_ALIAS)) AliasItemPath(item).GetPath(path);
  return path;
}

TreeItem* FindPath(TreeItem* tree, int kind, const std::string& path) {
  if (path.empty()) return nullptr;
  if ((kind & KIND_ANY_PRODUCT) != 0) return ItemPath(nullptr).Find(tree, path);
  if ((kind & KIND_DOCUMENT) != 0) return DocumentItemPath(nullptr).Find(tree, path);
  if ((kind & KIND_DOCVERS) != 0) return DocVersItemPath(nullptr).Find(tree, path);
  if ((kind & KIND_VERSION) != 0) return VersionItemPath(nullptr).Find(tree, path);
  if ((kind & KIND_ALIAS) != 0) return AliasItemPath(nullptr).Find(tree, path);
  return nullptr;
}

// A reason without the "Drop not taken: " or "Drop: " it starts with, to
// follow the tally of a list.
std::string Bare(const std::string& reason) {
  for (std::string_view lead : {"Drop not taken: ", "Drop: "})
    if (reason.rfind(lead, 0) == 0) return reason.substr(lead.size());
  return reason;
}

// The most names of a list the foot line names as not taken.
constexpr std::size_t kNamedNotTaken = 5;

}  // namespace

void ViewBase::NoteDropComing(int x, int y) {
  drop_coming_ = DropComing{};
  drop_coming_.noted = true;
  drop_coming_.x = x;
  drop_coming_.y = y;
  if (TreeItem* item = ItemAt(x, y); item != nullptr) {
    drop_coming_.target = item->id();
    drop_coming_.kind = item->IsKind(KIND_ANY_PRODUCT | KIND_DOCUMENT | KIND_DOCVERS | KIND_VERSION | KIND_ALIAS);
    drop_coming_.path = PathOf(item);
  }
}

TreeItem* ViewBase::DropItemAt(int x, int y) {
  // A note of another point is of a drop that went elsewhere.
  if (!drop_coming_.noted || drop_coming_.x != x || drop_coming_.y != y) return ItemAt(x, y);
  if (drop_coming_.target == 0) return nullptr;
  if (TreeItem* item = TreeItem::FromId(drop_coming_.target); item != nullptr) return item;
  return FindPath(root_.get(), drop_coming_.kind, drop_coming_.path);
}

TreeItem* ViewBase::DropTargetAt(int x, int y) {
  if (!drop_list_.active) return TakeDropAt(x, y);
  if (!drop_list_.looked) {
    drop_list_.looked = true;
    TreeItem* item = TakeDropAt(x, y);
    if (item != nullptr) {
      drop_list_.target = item->id();
      drop_list_.kind = item->IsKind(KIND_ANY_PRODUCT | KIND_DOCUMENT | KIND_DOCVERS | KIND_VERSION | KIND_ALIAS);
      drop_list_.path = PathOf(item);
    } else {
      drop_list_.refused_here = drop_list_.pending;
    }
    return item;
  }
  if (drop_list_.target == 0) {
    if (!drop_list_.refused_here.empty()) RefuseDrop(drop_list_.refused_here);
    return nullptr;
  }
  if (TreeItem* item = TreeItem::FromId(drop_list_.target); item != nullptr) return item;
  // Made anew by a refresh: the item of the same path.
  TreeItem* item = FindPath(root_.get(), drop_list_.kind, drop_list_.path);
  drop_list_.target = item != nullptr ? item->id() : 0;
  return item;
}

void ViewBase::BeginDropList() {
  drop_list_ = DropList{};
  drop_list_.active = true;
}

void ViewBase::EndDropList(std::size_t offered, std::size_t taken) {
  if (!drop_list_.active) return;
  DropList list = std::move(drop_list_);
  drop_list_ = DropList{};
  drop_log_.clear();
  if (offered <= 1 && list.refused_before.empty()) {
    // One name: the foot line is what it did (the script's message, or
    // the reason it was not taken).
    drop_refusal_ = list.reason;
    return;
  }
  // Each name not taken with its own reason: the foot line names the first
  // few, the log all of them.
  std::string text = msg_Format("Drop: %zu of %zu names taken", taken, offered);
  drop_log_.push_back(text);
  if (!list.not_taken.empty()) {
    text += "; not taken: ";
    for (std::size_t i = 0; i < list.not_taken.size(); ++i) {
      const auto& [name, reason] = list.not_taken[i];
      const std::string named = reason.empty() ? name : name + " (" + reason + ")";
      if (i < kNamedNotTaken) text += (i == 0 ? "" : ", ") + named;
      drop_log_.push_back("Not taken: " + named);
    }
    if (list.not_taken.size() > kNamedNotTaken)
      text += msg_Format(" and %zu more (in the log)", list.not_taken.size() - kNamedNotTaken);
  }
  if (!list.refused_before.empty()) {
    text += "; " + list.refused_before;
    drop_log_.push_back("Not taken: " + list.refused_before);
  }
  drop_refusal_ = std::move(text);
}

void ViewBase::NoteDropRefusal(const std::string& text) {
  if (!drop_list_.active) {
    // Shown when the drop is over (ShowDropRefusal), after the footer is
    // cleared for the drag's end: it stands until the person acts again.
    drop_refusal_ = text;
    drop_log_.clear();
    return;
  }
  if (!drop_list_.refused_before.empty()) drop_list_.refused_before += "; ";
  drop_list_.refused_before += Bare(text);
}

void ViewBase::NoteLeftOut(const std::string& name, const std::string& why) {
  if (!drop_list_.active) return;
  drop_list_.not_taken.emplace_back(name, why);
  // Alone in its list, it is what the foot line says.
  if (drop_list_.reason.empty()) drop_list_.reason = "Drop not taken: " + name + " (" + why + ")";
}

int ViewBase::Counted(const std::string& name, int answer) {
  if (answer != 0 && drop_list_.active) drop_list_.not_taken.emplace_back(name, Bare(drop_list_.pending));
  drop_list_.pending.clear();
  return answer == 0 ? 0 : -1;
}

int ViewBase::RefuseDrop(std::string why) {
  // Within a list each name keeps its own reason; a script that failed has
  // shown its error, which is that name's reason. The first reason stands
  // for a list of one name.
  if (drop_list_.active) {
    drop_list_.pending = why;
    if (why.empty() && coordinator_ != nullptr && coordinator_->script() != nullptr)
      drop_list_.pending = coordinator_->script()->LastError();
    if (drop_list_.reason.empty()) drop_list_.reason = std::move(why);
    return -1;
  }
  drop_refusal_ = std::move(why);
  drop_log_.clear();
  return -1;
}

void ViewBase::Inform(const std::string& text) {
  ShowMessage(text);
  if (coordinator_ == nullptr || text.empty() || text == last_logged_) return;
  last_logged_ = text;
  coordinator_->Log(text);
}

void ViewBase::ShowDropRefusal() {
  if (drop_refusal_.empty()) return;
  ShowMessage(drop_refusal_);
  // The log keeps what the foot line says in short (a reason the script
  // gave, it has logged itself).
  if (coordinator_ != nullptr) {
    if (drop_log_.empty()) coordinator_->Log(drop_refusal_);
    for (const std::string& line : drop_log_) coordinator_->Log(line);
  }
  drop_refusal_.clear();
  drop_log_.clear();
}

int ViewBase::DropFile(const std::string& path, const std::string& name, int x, int y) {
  TreeItem* item = DropTargetAt(x, y);
  if (item == nullptr) return Counted(name, GoneTarget());
  BusyCursor(1);
  std::string why;
  int taken = FileDropped(path, name, item, &why);
  BusyCursor(0);
  return Counted(name, taken == 0 ? 0 : RefuseDrop(why));
}

int ViewBase::DropDocument(const std::string& identity, const std::string& name, int x, int y,
                           const std::string& carried_file) {
  TreeItem* item = DropTargetAt(x, y);
  if (item == nullptr) return Counted(identity, GoneTarget());
  std::string path;
  std::string file_name = name;
  if (Model().DocumentFile(identity, path, file_name) == 0) {
    // The identity names a document here. It is the one dragged when the
    // drag came from this database: the file the drag carried is a copy of
    // it. Another database may give the same identity to a document of its
    // own: what was dragged is the file its drag carried.
    if (!carried_file.empty() && rafcc_CompareFiles(path, carried_file) != 0) path = carried_file;
  } else if (!carried_file.empty()) {
    path = carried_file;
    if (file_name.empty()) file_name = path_SelectParts(carried_file, PATH_NAME | PATH_EXTENSION);
  } else {
    return Counted(identity, RefuseDrop("Drop not taken: " + identity + " names no document with a file here"));
  }
  BusyCursor(1);
  std::string why;
  int taken = FileDropped(path, file_name, item, &why);
  BusyCursor(0);
  return Counted(identity, taken == 0 ? 0 : RefuseDrop(why));
}

int ViewBase::GoneTarget() {
  // A later name of a list whose item went away meanwhile says so; the
  // first name that found nothing was refused as the point showed.
  if (drop_list_.active && drop_list_.looked && !drop_list_.path.empty())
    return RefuseDrop("Drop not taken: the item it was dropped on is gone");
  return -1;
}

int ProductViewController::FileDropped(const std::string& path, const std::string& name, TreeItem* item,
                                       std::string* why) {
  return coordinator_ != nullptr ? coordinator_->DropFileInProductView(path, name, item, why) : -1;
}

std::string ProductViewController::TakesNoDrop(TreeItem* item, std::string_view target) {
  return coordinator_ != nullptr ? coordinator_->TakesNoDropInProductView(item, target) : std::string();
}

int ProductViewController::DropExternalProduct(const std::string& text, int x, int y) {
  TreeItem* item = DropTargetAt(x, y);
  if (item == nullptr) return Counted(text, GoneTarget());
  BusyCursor(1);
  std::string why;
  int taken = coordinator_ != nullptr ? coordinator_->DropExternalProduct(text, item, &why) : -1;
  BusyCursor(0);
  return Counted(text, taken == 0 ? 0 : RefuseDrop(why));
}

int VersionViewController::FileDropped(const std::string& path, const std::string& name, TreeItem* item,
                                       std::string* why) {
  return coordinator_ != nullptr ? coordinator_->DropFileInVersionView(path, name, item, why) : -1;
}

int VersionViewController::DropAlias(const std::string& product, const std::string& alias, int x, int y) {
  TreeItem* item = DropItemAt(x, y);
  if (item == nullptr || !item->IsKind(KIND_VERSION)) return -1;
  if (TakeDropAt(x, y) == nullptr) return -1;
  BusyCursor(1);
  std::string why;
  int taken = coordinator_ != nullptr ? coordinator_->DropAliasOnVersion(product, alias, item, &why) : -1;
  BusyCursor(0);
  return taken == 0 ? 0 : RefuseDrop(why);
}
