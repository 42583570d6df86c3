// Painting whole trees: items whose boxes meet the clip, and the lines that
// connect items to their parents.
#include <algorithm>
#include <climits>

#include "client/items/item_columns.h"
#include "client/items/item_tree.h"
#include "client/paint/row_painter.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_palette.h"

namespace {

bool Meets(int x1, int y1, int x2, int y2, const Rect& clip) {
  Rect line;
  rect_FromCorners(line, x1, y1, x2, y2);
  Rect common;
  rect_Intersect(line, clip, common);
  return !rect_IsEmpty(common);
}

// A line given in tree coordinates, drawn in view coordinates.
void Line(CanvasView* canvas, const ScrollRecord& scroll, int x1, int y1, int x2, int y2) {
  const int dx = scroll_Round(scroll.x);
  const int dy = scroll_Round(scroll.y);
  tk_DrawLine(canvas, x1 - dx, y1 - dy, x2 - dx, y2 - dy);
}

// No branch drawn yet under the parent.
constexpr int kNoBranch = INT_MIN;

// branch_x: where the previous column under the same parent branched off
// the bar (kNoBranch for the first); each column draws only the bar from
// there to its own branch, so that a wide bar is drawn once and not once
// per column.
void Connect(TreeItem& item, const ScrollRecord& scroll, CanvasView* canvas, const Rect& clip, int& branch_x) {
  TreeItem* parent = item.parent();
  int px = 0;
  int py = 0;
  int ix = 0;
  int iy = 0;
  parent->BottomAnchor(px, py);
  item.TopAnchor(ix, iy);
  tk_SetPenColor(canvas, kTkBlack);
  if (item.IsKind(KIND_VERSION)) {
    const int char_width = item.painter() != nullptr ? item.painter()->CharWidth() : 0;
    const int bend = px + 2 * char_width;
    if (!Meets(std::min(px, ix), std::min(py, iy), std::max(bend, ix), std::max(py, iy), clip)) return;
    Line(canvas, scroll, px, py, bend, iy);
    Line(canvas, scroll, bend, iy, ix, iy);
    // A prerelease line is drawn as three lines side by side.
    if (parent->Has(ITEM_RECORD_FLAG1) && py == iy) {
      for (int shift : {-3, 3}) Line(canvas, scroll, px, py + shift, ix, iy + shift);
    }
    return;
  }
  // The columns under a product hang from one trunk, as in a tree: down
  // from the product halfway to its children, across to the column and
  // down to the column's first item. Lines fanned straight from the
  // product to every column would merge into a solid band once there are
  // many columns.
  const int mid = py + (iy - py) / 2;
  const int from = branch_x == kNoBranch ? px : branch_x;
  const bool first = branch_x == kNoBranch;
  branch_x = ix;
  const int width = item.IsKind(KIND_ANY_PRODUCT) && item.TestDisplay(DISPLAY_LABELLED) ? 2 : 0;
  auto segment = [&](int x1, int y1, int x2, int y2, bool vertical) {
    if (!Meets(std::min(x1, x2) - width, std::min(y1, y2) - width, std::max(x1, x2) + width,
               std::max(y1, y2) + width, clip))
      return;
    for (int shift = -width; shift <= width; ++shift) {
      if (vertical) Line(canvas, scroll, x1 + shift, y1, x2 + shift, y2);
      else Line(canvas, scroll, x1, y1 + shift, x2, y2 + shift);
    }
  };
  if (first && px == ix) {
    segment(px, py, ix, iy, true);
    return;
  }
  if (first) segment(px, py, px, mid, true);
  if (from != ix) segment(from, mid, ix, mid, false);
  segment(ix, mid, ix, iy, true);
}

// One item of a run: its box and its line to the parent (run items have
// no lists below them).
void PaintRunItem(TreeItem& item, const ScrollRecord& scroll, CanvasView* canvas, const Rect& clip, int& branch_x) {
  if (item.geometry().Meets(clip)) item.Paint(canvas, scroll, clip);
  if (item.Has(ITEM_FIRST_IN_COLUMN) && item.parent() != nullptr) Connect(item, scroll, canvas, clip, branch_x);
}

void PaintColumn(const ColumnIndex::Column& column, const ScrollRecord& scroll, CanvasView* canvas, const Rect& clip,
                 int& branch_x) {
  TreeItem* item = column.first;
  for (int i = 0; i < column.count && item != nullptr; ++i, item = item->next())
    PaintRunItem(*item, scroll, canvas, clip, branch_x);
}

// The columns of a run that meet the clip. The first column is always
// looked at: its line comes from the parent, which may stand anywhere
// above the run. branch_x comes in from what the list drew before the run
// and goes out as the last column's branch.
void PaintRun(const ColumnIndex::Run& run, const ScrollRecord& scroll, CanvasView* canvas, const Rect& clip,
              int& branch_x) {
  if (run.columns.empty()) return;
  PaintColumn(run.columns.front(), scroll, canvas, clip, branch_x);
  std::size_t begin = 0;
  std::size_t end = 0;
  ColumnIndex::VisibleColumns(run, clip.left, clip.right, begin, end);
  for (std::size_t c = begin; c < end; ++c) {
    branch_x = run.columns[c - 1].branch;
    PaintColumn(run.columns[c], scroll, canvas, clip, branch_x);
  }
  if (run.columns.front().first->parent() != nullptr) branch_x = run.columns.back().branch;
}

}  // namespace

void itemtree_Repaint(TreeItem* list, const ScrollRecord& scroll, CanvasView* canvas, const Rect& clip,
                      const ColumnIndex* columns) {
  if (canvas == nullptr) return;
  int branch_x = kNoBranch;
  TreeItem* item = list;
  while (item != nullptr) {
    if (const ColumnIndex::Run* run = columns != nullptr ? columns->Find(item) : nullptr) {
      PaintRun(*run, scroll, canvas, clip, branch_x);
      item = run->end;
      continue;
    }
    if (item->geometry().Meets(clip)) item->Paint(canvas, scroll, clip);
    if (item->Has(ITEM_FIRST_IN_COLUMN) && item->parent() != nullptr) Connect(*item, scroll, canvas, clip, branch_x);
    itemtree_Repaint(item->children(), scroll, canvas, clip, columns);
    if (item->tags() != nullptr) {
      itemtree_Repaint(item->tags(), scroll, canvas, clip, columns);
    } else if (item->docvers() != nullptr) {
      itemtree_Repaint(item->docvers(), scroll, canvas, clip, columns);
    } else {
      itemtree_Repaint(item->aliases(), scroll, canvas, clip, columns);
    }
    item = item->next();
  }
}

void itemtree_PaintRect(TreeItem* list, const ScrollRecord& scroll, CanvasView* canvas, const Rect& rect,
                        const ColumnIndex* columns) {
  if (canvas == nullptr) return;
  tk_SetDrawMode(canvas, 0);
  tk_SetClipRect(canvas, rect.left, rect.top, rect.right, rect.bottom);
  tk_SetFillColor(canvas, kTkSystemWindowColour);
  tk_DrawRectangle(canvas, rect.left, rect.top, rect.right, rect.bottom, 2);
  Rect clip = rect;
  itemtree_ViewToTree(scroll, rect.left, rect.top, clip.left, clip.top);
  itemtree_ViewToTree(scroll, rect.right, rect.bottom, clip.right, clip.bottom);
  itemtree_Repaint(list, scroll, canvas, clip, columns);
}

void itemtree_RepaintItem(TreeItem* item, CanvasView* canvas, const ScrollRecord& scroll, int width, int height) {
  if (item == nullptr || canvas == nullptr) return;
  const Rect box = item->WindowOuter(scroll);
  Rect window{0, 0, width - 1, height - 1};
  Rect common;
  rect_Intersect(box, window, common);
  if (rect_IsEmpty(common)) return;
  Rect clip = item->geometry().Outer();
  item->Paint(canvas, scroll, clip);
}

void itemtree_ScrollWindow(TreeItem* list, const ScrollRecord& scroll, CanvasView* canvas, const Rect& rect, int dx,
                           int dy, const ColumnIndex* columns) {
  if (canvas == nullptr) return;
  const int width = rect.right - rect.left + 1;
  const int height = rect.bottom - rect.top + 1;
  tk_ScrollArea(canvas, rect.left, rect.top, width, height, dx, dy);
  // The strips the scroll uncovered, each one pixel wider on every side so
  // that lines crossing their edges join up.
  auto paint = [&](Rect strip) {
    itemtree_PaintRect(list, scroll, canvas, Rect{strip.left - 1, strip.top - 1, strip.right + 1, strip.bottom + 1},
                       columns);
  };
  if (dx != 0 && dy != 0) {
    // Moved both ways, the window layer clears the whole area (one
    // rectangle cannot hold the uncovered L), so all of it is painted.
    itemtree_PaintRect(list, scroll, canvas, rect, columns);
    return;
  }
  if (dx > 0) paint(Rect{rect.left, rect.top, rect.left + dx - 1, rect.bottom});
  if (dx < 0) paint(Rect{rect.right + dx + 1, rect.top, rect.right, rect.bottom});
  if (dy > 0) paint(Rect{rect.left, rect.top, rect.right, rect.top + dy - 1});
  if (dy < 0) paint(Rect{rect.left, rect.bottom + dy + 1, rect.right, rect.bottom});
}

std::unique_ptr<ToolkitFont> itemtree_MakeFont(ToolkitView* view, int system_font, int size, int& char_width,
                                               int& char_height) {
  std::unique_ptr<ToolkitFont> font =
      system_font == 0 ? tk_CreateFont(view, "Arial", std::max(size, 7), 0, 0, 0, 0) : tk_CreateStockFont(0);
  char_width = 0;
  char_height = 0;
  if (font != nullptr) {
    int baseline = 0;
    int descent = 0;
    tk_GetFontMetrics(font.get(), char_width, char_height, baseline, descent);
  }
  return font;
}
