// What a view shows while something is dragged over it: the item under the
// pointer selected when it would take the drop, the view scrolling near its
// edges, and the selection given back when the drag leaves; the drop of the
// view's own drag inside it; and the end of a view's part in a drag.
#include <algorithm>
#include <cstdint>

#include "client/items/item_tree.h"
#include "client/views/view_base.h"
#include "client/views/view_coordinator.h"

namespace {

// How near an edge the pointer scrolls the view.
constexpr int kScrollZone = 30;
// The key state an internal drop is validated with.
constexpr int kInternalDrop = 1;

bool Contains(const std::vector<TreeItem*>& items, const TreeItem* item) {
  return std::find(items.begin(), items.end(), item) != items.end();
}

}  // namespace

void ViewBase::Hold(bool on) {
  if (coordinator_ == nullptr || hold_bit_ == 0) return;
  // Nothing may refresh the tree under the record's items while a drag runs.
  if (on) coordinator_->SetHold(hold_bit_);
  else coordinator_->ClearHold(hold_bit_);
}

int ViewBase::AcceptsDrop(TreeItem* item, int keys) {
  if (item == nullptr || !item_IsSelectable(item)) return 0;
  if (item != drag_.asked || keys != drag_.asked_keys) {
    drag_.asked = item;
    drag_.asked_keys = keys;
    drag_.asked_answer = ValidateDrop(item, keys) != 0 ? 1 : 0;
  }
  return drag_.asked_answer;
}

// What a drag passing over the item is answered, and shows: refused where
// the drop would be, whatever it brings. A drop that comes all the same is
// refused then with the reason.
int ViewBase::OffersDrop(TreeItem* item, int keys) {
  return item != nullptr && TakesDrops(item) != 0 && AcceptsDrop(item, keys) != 0 ? 1 : 0;
}

int ViewBase::AcceptsDropAt(int x, int y) { return OffersDrop(DropItemAt(x, y), drag_.keys); }

void ViewBase::DragEnter(int x, int y, int keys) {
  if (!drag_.own) {
    // A drag from elsewhere: what is selected now is given back after it.
    drag_.Reset();
    CollectWalk(root_.get(), [&](TreeItem& item) {
      if (item.Has(ITEM_SELECTED)) drag_.items.push_back(&item);
    });
    Hold(true);
  }
  drag_.dragging = true;
  drag_.x = x;
  drag_.y = y;
  drag_.keys = keys;
  drag_.target = nullptr;
  drag_.asked = nullptr;
  DragOver(x, y, keys);
}

void ViewBase::AutoScroll(int x, int y) {
  if (x < 0 || y < 0 || x >= window_width_ || y >= window_height_) return;
  const int sx = scroll_Round(scroll_.x);
  const int sy = scroll_Round(scroll_.y);
  int dx = 0;
  int dy = 0;
  if (x < kScrollZone && sx > 0) dx = -std::min(step_x_, sx);
  else if (x >= window_width_ - kScrollZone && sx + window_width_ < content_width_) dx = step_x_;
  if (y < kScrollZone && sy > 0) dy = -std::min(step_y_, sy);
  else if (y >= window_height_ - kScrollZone && sy + window_height_ < content_height_) dy = step_y_;
  if (dx != 0 || dy != 0) ScrollBy(dx, dy);
}

void ViewBase::DragOver(int x, int y, int keys) {
  drag_.x = x;
  drag_.y = y;
  drag_.keys = keys;
  AutoScroll(x, y);
  TreeItem* item = ItemAt(x, y);
  if (item == drag_.target) return;
  if (TreeItem* old = drag_.target; old != nullptr) {
    // A dragged item under the pointer a moment ago is one of the drag again.
    if (Contains(drag_.items, old)) old->state |= ITEM_SELECTED;
    else old->state &= ~ITEM_SELECTED;
    RepaintItem(old);
  }
  if (item != nullptr) {
    // A target the script refuses stays unselected while it is hovered.
    if (OffersDrop(item, keys) != 0) item->state |= ITEM_SELECTED;
    else item->state &= ~ITEM_SELECTED;
    RepaintItem(item);
  }
  drag_.target = item;
}

void ViewBase::RestoreSelection() {
  CollectWalk(root_.get(), [](TreeItem& item) { item.state &= ~ITEM_SELECTED; });
  for (TreeItem* item : drag_.items) item->state |= ITEM_SELECTED;
  drag_.target = nullptr;
  Repaint(0, 0, 0, 0);
}

void ViewBase::DragLeave() {
  if (!drag_.dragging) return;
  RestoreSelection();
  // The view's own drag goes on elsewhere; one from elsewhere is over here.
  if (!drag_.own) {
    drag_.Reset();
    Hold(false);
  }
}

int ViewBase::DropInside(int x, int y) {
  if (!drag_.own || drag_.items.empty()) return 0;
  TreeItem* target = ItemAt(x, y);
  const bool valid = item_IsSelectable(target) && ValidateDrop(target, kInternalDrop) != 0;
  RestoreSelection();
  drag_.taken = true;
  if (!valid) return 1;
  DeselectAll();
  target->state |= ITEM_SELECTED;
  Repaint(0, 0, 0, 0);
  // By id: what the script does with one item may free the others.
  std::vector<std::uint64_t> dragged;
  for (TreeItem* item : drag_.items) dragged.push_back(item->id());
  const std::uint64_t target_id = target->id();
  for (std::uint64_t id : dragged) {
    TreeItem* item = TreeItem::FromId(id);
    TreeItem* onto = TreeItem::FromId(target_id);
    if (item != nullptr && onto != nullptr) InternalDrop(item, onto);
  }
  return 1;
}

int ViewBase::FinishDrag() {
  if (!drag_.dragging) {
    drag_.Reset();
    return 0;
  }
  if (!drag_.own && !drag_.taken) RestoreSelection();
  drag_.Reset();
  Hold(false);
  if (coordinator_ != nullptr) coordinator_->SetDragging(0);
  return 1;
}
