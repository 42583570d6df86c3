// The version view's layout and input: the graph laid out left to right,
// clicks, double clicks, the background menu and the key commands.
#include "client/views/version_view.h"

#include <algorithm>

#include "client/items/item_tree.h"
#include "client/views/view_coordinator.h"

namespace {

// Places the item tree on the view's surface and turns input into selection changes or calls on
// the coordinator. Layout starts the recursive LayoutGraph, which puts successors to the right and
// siblings below, with PlaceAttachments reserving the room under each box. The input methods first
// narrow the hit item to the selectable kinds, so a point on a tag counts as empty ground. What a
// drop, menu or double click does is left to the coordinator, and without one those calls have no
// effect.
constexpr int kMargin = 10;
// The kinds the version view selects.
constexpr int kSelectable = KIND_VERSION | KIND_ALIAS | KIND_DOCVERS;
constexpr int kLayoutModeKey = 20;
constexpr int kTagsKey = 16;

// The item under the point that a click may select: tags never are.
TreeItem* Selectable(TreeItem* item) { return item != nullptr && item->IsKind(kSelectable) ? item : nullptr; }

}  // namespace

VersionViewController::VersionViewController() {
  view_name_ = "version";
  hold_bit_ = VIEW_HOLD_VERSION_DRAG;
}

// Adds room past the outermost boxes. With right at 200, a step of 8 and a character width of 7,
// the content is 200 + 8 + 14 + 10 = 232 wide.
void VersionViewController::Layout() {
  int right = 0;
  const int bottom = LayoutGraph(root_.get(), kMargin, kMargin, right);
  SetContentSize(right + step_x_ + 2 * char_width_ + kMargin, bottom + step_y_);
}

// Both under and right are read and updated. On return under is the first free height below the
// attachments, and right has grown if one of them reaches further.
void VersionViewController::PlaceAttachments(TreeItem* version, int x, int& under, int& right) {
  // Tags stand in for the aliases while they are shown.
  TreeItem* stack = version->tags() != nullptr ? version->tags() : version->aliases();
  for (TreeItem* item = stack; item != nullptr; item = item->next()) {
    item->MoveTo(x, under, 0);
    under += item->StepY();
    right = std::max(right, item->geometry().Outer().right);
  }
  if (TreeItem* docvers = version->docvers(); docvers != nullptr) {
    const Rect inner = version->geometry().AbsoluteInner();
    docvers->MoveTo(inner.left, under + docvers->StepY(), inner.right - inner.left + 1);
    // Leaves one step of space below the box as well as above. With under at 50 and a step of 6 it
    // stands at 56; if its bottom is 75, under becomes 75 + 1 + 6 = 82.
    under = docvers->geometry().Outer().bottom + 1 + docvers->StepY();
    right = std::max(right, docvers->geometry().Outer().right);
  }
}

// Siblings share a column and go downwards, and each one's children start at its own height, so
// the first child stands in the same row. The result is the height at which the next sibling can
// start.
int VersionViewController::LayoutGraph(TreeItem* list, int x, int y, int& right) {
  int next_y = y;
  for (TreeItem* item = list; item != nullptr; item = item->next()) {
    item->AdjustExtent();
    // In record order the left edge was set when the versions were made and must be kept;
    // otherwise the column decides.
    const int item_x = layout_mode_ == 2 && item->IsKind(KIND_VERSION) ? item->geometry().Outer().left : x;
    item->MoveTo(item_x, next_y, 0);
    item->state |= ITEM_FIRST_IN_COLUMN;
    const int successor_x = item_x + item->geometry().advance;
    int lowest = next_y + item->StepY();
    int under = item->geometry().Outer().bottom + 1;
    PlaceAttachments(item, item_x, under, right);
    lowest = std::max(lowest, under);
    right = std::max(right, item->geometry().Outer().right);
    // The next sibling has to clear the deepest of three: one step, the attachments and the whole
    // subtree. For an item at 10 with a step of 20, attachments down to 56 and children down to
    // 80, the next starts at 80.
    if (item->children() != nullptr) lowest = std::max(lowest, LayoutGraph(item->children(), successor_x, next_y, right));
    next_y = lowest;
  }
  return next_y;
}

// With centre 0, an item already in full view causes no scrolling, and a null item does nothing.
// With centre set, a null item stands for the current version.
void VersionViewController::ScrollTo(TreeItem* item, int centre) {
  if (item != nullptr) {
    if (centre == 0 && itemtree_IsFullyVisible(item, scroll_, window_width_, window_height_)) return;
    CentreOn(item);
    return;
  }
  if (centre == 0) return;
  if (TreeItem* current = itemtree_FindCurrent(root_.get()); current != nullptr) {
    CentreOn(current);
    return;
  }
  // No current version: the newest end of the graph, at the top.
  const int x = std::max(0, content_width_ - window_width_);
  // Rounds down to a whole step: content 905 in a window of 400 leaves 505, which with a step of 8
  // becomes 504.
  scroll_.x = static_cast<float>(x / step_x_ * step_x_);
  scroll_.y = 0.0f;
}

void VersionViewController::NotifySelection() {
  if (coordinator_ != nullptr) coordinator_->VersionSelectionChanged();
}

void VersionViewController::ShowMessage(const std::string& text) {
  if (coordinator_ != nullptr) coordinator_->VersionFootMessage(text);
}

int VersionViewController::ValidateDrop(TreeItem* item, int keys) {
  return coordinator_ != nullptr ? coordinator_->ValidateDropInVersionView(item, keys) : 0;
}

int VersionViewController::ValidateDrag() {
  return coordinator_ != nullptr ? coordinator_->ValidateVersionDrag() : 0;
}

// The 1 says that the drop was passed on, not that it succeeded.
int VersionViewController::InternalDrop(TreeItem* dragged, TreeItem* target) {
  if (coordinator_ == nullptr) return 0;
  BusyCursor(1);
  coordinator_->DropInVersionView(dragged, target);
  BusyCursor(0);
  return 1;
}

int VersionViewController::KeyCommand(int code) {
  if (code == kLayoutModeKey) {
    ToggleLayoutMode();
    return 1;
  }
  if (code == kTagsKey) {
    ShowTags();
    return 1;
  }
  return 0;
}

void VersionViewController::Click(int x, int y) {
  TreeItem* item = Selectable(ItemAt(x, y));
  const int selectable = item_IsSelectable(item);
  if (selectable) item->ComputeLabel();
  // With nothing selected and nothing hit there is no selection to change.
  if (CountSelected(kSelectable) == 0 && !selectable) return;
  // A click on an item already selected keeps the others selected too, so a group is not lost.
  if (item != nullptr && item->Has(ITEM_SELECTED)) {
    RepaintItem(item);
    return;
  }
  // Also reached with a null item, when empty ground is clicked while something is selected.
  SelectOnly(item);
}

void VersionViewController::ToggleSelect(int x, int y) { ToggleItem(Selectable(ItemAt(x, y))); }

void VersionViewController::ContextMenu(int x, int y) {
  if (coordinator_ != nullptr) coordinator_->VersionBackgroundMenu(Selectable(ItemAt(x, y)));
}

void VersionViewController::DoubleClick(int x, int y) {
  TreeItem* item = Selectable(ItemAt(x, y));
  if (item == nullptr || coordinator_ == nullptr) return;
  if (item->IsKind(KIND_VERSION)) coordinator_->VersionAction(item);
  else if (item->IsKind(KIND_DOCVERS)) coordinator_->DocVersAction(item);
  else if (item->IsKind(KIND_ALIAS)) coordinator_->AliasAction(item);
}

void VersionViewController::DragEnded() {
  // FinishDrag stands first in the test so that the drag is ended even without a coordinator.
  if (FinishDrag() != 0 && coordinator_ != nullptr) coordinator_->VersionDragEnded();
  ShowDropRefusal();
}

// Takes all parts from the item. Product P, version 3, document D and number 2 give "(P;3)D;2"; an
// item of another kind gives an empty string.
std::string VersionViewController::DocumentIdentity(int index) {
  TreeItem* item = ConvertedItem(index);
  if (item == nullptr || !item->IsKind(KIND_DOCVERS)) return {};
  return "(" + item->GetText(SLOT_PRODUCT) + ";" + item->GetText(SLOT_VERSION) + ")" + item->GetText(SLOT_DOCUMENT) +
         ";" + item->GetText(SLOT_NUMBER);
}

std::string VersionViewController::VersionIdentity(int index) {
  TreeItem* item = ConvertedItem(index);
  if (product_.empty() || item == nullptr || !item->IsKind(KIND_VERSION)) return {};
  return "(" + product_ + ";" + item->GetText(SLOT_VERSION) + ")";
}

// The alias name stands where VersionIdentity puts the version: alias rel of product P gives
// "(P;rel)".
std::string VersionViewController::AliasIdentity(int index) {
  TreeItem* item = ConvertedItem(index);
  if (product_.empty() || item == nullptr || !item->IsKind(KIND_ALIAS)) return {};
  return "(" + product_ + ";" + item->GetName() + ")";
}

void VersionViewController::DropEnded() { DragEnded(); }
