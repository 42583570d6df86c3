// The product view's layout: products over their children, runs of items
// without children as grids of columns. A run is read once to count it and
// find its tallest box, then placed a column at a time (the column's widest
// item first, then its places, while its items are still in the cache),
// and each column goes into the index that paints search.
#include <algorithm>

#include "client/items/item_tree.h"
#include "client/views/product_view.h"

namespace {

// The tallest a column may be when the window leaves no room for one row.
constexpr int kFallbackColumnHeight = 350;
// The tree starts this far from the window's corner.
constexpr int kMargin = 10;

void Widen(TreeItem& item, int& right, int& bottom) {
  const Rect& box = item.geometry().Outer();
  right = std::max(right, std::max(box.right, box.left + item.geometry().advance - 1));
  bottom = std::max(bottom, box.bottom);
}

}  // namespace

void ProductViewController::Layout() {
  int right = 0;
  int bottom = 0;
  LayoutList(root_.get(), kMargin, kMargin, right, bottom);
  SetContentSize(right, bottom + kMargin);
}

int ProductViewController::LayoutRun(TreeItem* first, TreeItem* end, int count, int tallest, int x, int y,
                                     int& right, int& bottom) {
  if (first == nullptr || count <= 0) return 0;
  // The rows step down by the items' own step, and never by less than the
  // tallest box and a gap of half a line: products stand in a staircase
  // whose step is shorter than their boxes, and each box would hide the
  // lower half (the version) of the one above it.
  int row_step = std::max(1, first->StepY());
  if (tallest > row_step) row_step = tallest + std::max(2, line_height_ / 2);
  int k = (window_height_ - y) / row_step;
  if (k < 1) k = kFallbackColumnHeight / row_step;
  // A row taller than the fallback height leaves k at 0, and the rule below
  // divides by it.
  k = std::max(k, 1);
  // The last column is not to be much shorter than the others.
  while (count % k > 0 && count / k > 0 && count % k + count / k < k) --k;
  k = std::max(1, std::min(k, count));
  columns_.BeginRun(first, end, static_cast<std::size_t>((count + k - 1) / k));
  int columns = 0;
  int column_x = x;
  // Documents are placed without a virtual call each: they take no step
  // aside (StepX), and their class is final.
  const bool documents = first->IsKind(KIND_DOCUMENT) != 0;
  TreeItem* item = first;
  while (item != nullptr && item != end) {
    const int width = itemtree_MaxAdvance(item, k);
    TreeItem* top = item;
    int placed = 0;
    int column_right = column_x;
    int item_x = column_x;
    int item_y = y;
    for (; placed < k && item != nullptr && item != end; ++placed, item = item->next()) {
      if (documents) static_cast<DocumentItem*>(item)->DocumentItem::MoveTo(item_x, item_y, width);
      else item->MoveTo(item_x, item_y, width);
      if (placed == 0) item->state |= ITEM_FIRST_IN_COLUMN;
      else item->state &= ~ITEM_FIRST_IN_COLUMN;
      Widen(*item, column_right, bottom);
      item_y += row_step;
      if (!documents) item_x += item->StepX();
    }
    columns_.AddColumn(top, placed, column_right);
    right = std::max(right, column_right);
    column_x += width;
    right = std::max(right, column_x - 1);
    ++columns;
  }
  return columns;
}

int ProductViewController::LayoutList(TreeItem* first, int x, int y, int& right, int& bottom) {
  columns_.Clear();
  return LayoutListAt(first, x, y, right, bottom);
}

int ProductViewController::LayoutListAt(TreeItem* first, int x, int y, int& right, int& bottom) {
  int columns = 0;
  TreeItem* item = first;
  while (item != nullptr) {
    if (item->children() == nullptr) {
      // Documents and products without children make runs of their own:
      // their rows differ in height.
      const int documents = item->IsKind(KIND_DOCUMENT);
      TreeItem* end = item;
      int count = 0;
      int tallest = 0;
      while (end != nullptr && end->children() == nullptr && end->IsKind(KIND_DOCUMENT) == documents) {
        ++count;
        tallest = std::max(tallest, end->geometry().Height());
        end = end->next();
      }
      int run_right = x - 1;
      columns += LayoutRun(item, end, count, tallest, x, y, run_right, bottom);
      right = std::max(right, run_right);
      x = run_right + 1;
      item = end;
      continue;
    }
    // The children first: the product stands centred over them.
    int child_right = x - 1;
    int child_bottom = bottom;
    const std::size_t runs_before = columns_.RunCount();
    const int child_columns = LayoutListAt(item->children(), x, y + 6 * line_height_, child_right, child_bottom);
    const int width = item->geometry().Width();
    const int children_width = child_right - x + 1;
    item->MoveTo(std::max(x, x + (children_width - width) / 2), y, 0);
    item->state |= ITEM_FIRST_IN_COLUMN;
    // The children are one run when the first run their layout indexed
    // takes them all.
    if (child_columns > 0 && columns_.RunsWhole(runs_before, item->children())) {
      // A product over a single run points straight down at its first
      // child.
      int bx = 0;
      int by = 0;
      int tx = 0;
      int ty = 0;
      item->BottomAnchor(bx, by);
      item->children()->TopAnchor(tx, ty);
      item->geometry().Offset(tx - bx, 0);
    }
    const int left = item->geometry().Outer().left;
    if (left < x) {
      item->geometry().Offset(x - left, 0);
      itemtree_OffsetAll(item->children(), x - left, 0);
      columns_.OffsetRuns(runs_before, x - left);
      child_right += x - left;
    }
    int item_right = child_right;
    int item_bottom = child_bottom;
    Widen(*item, item_right, item_bottom);
    right = std::max(right, item_right);
    bottom = std::max(bottom, item_bottom);
    columns += std::max(1, child_columns);
    x = item_right + 1;
    item = item->next();
  }
  return columns;
}
