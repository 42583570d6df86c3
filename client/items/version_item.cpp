/*
 * Draws one version of the graph as a framed box, and links the versions that follow it as its
 * children. Measure stores the bare box width, which AdjustExtent, Paint and DrawSideBox all build
 * on, so it has to run before them. AdjustExtent also reads the working bit and the children, so
 * both must be settled by then. The first child is either the successor on the same line or a
 * spacer holding its place, and branches come after it.
 */
#include <string>

#include "base/text/cstr.h"
#include "client/items/item_drawing.h"
#include "client/items/item_kinds.h"
#include "client/items/item_tree.h"
#include "client/paint/row_painter.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_palette.h"

VersionItem::VersionItem(RowPainter* painter, std::string_view product, std::string_view version)
    : TreeItem(painter) {
  SetTexts({{SLOT_PRODUCT, product}, {SLOT_VERSION, version}});
  state |= ITEM_OWN_SITE;
}

int VersionItem::StepX() { return itemtree_RoundOdd(item_Float(CharWidth()) * 3.0f); }

int VersionItem::StepY() { return itemtree_RoundOdd(item_Float(LineHeight()) * 3.0f); }

// Without a painter the old size stays. The inner rectangle covers the whole box, and the advance
// adds three character widths to it.
void VersionItem::Measure() {
  RowPainter* p = painter();
  if (p == nullptr) return;
  const int width = p->VersionWidth(TextOf(SLOT_VERSION));
  const int height = itemtree_RoundOdd(item_Float(LineHeight()) * 1.2f);
  measured_width_ = width;
  geometry().SetSize(width, height);
  geometry().advance = itemtree_RoundOdd(item_Float(CharWidth()) * 3.0f + item_Float(width));
  geometry().SetInner(0, 0, width, height);
}

int VersionItem::SideBoxWidth() const { return 3 + 2 * item_Times(LineHeight(), 0.3f); }

// Starts from the measured width, not the current one, so a repeated call does not widen the box
// again.
void VersionItem::AdjustExtent() {
  // The next version on the line starts after the small box.
  if (Has(ITEM_WORKING) && HasLineSuccessor()) {
    geometry().SetSize(measured_width_ + SideBoxWidth(), geometry().Height());
  }
}

void VersionItem::TopAnchor(int& x, int& y) {
  const Rect& r = geometry().Outer();
  x = r.left;
  y = (r.top + r.bottom) / 2;
}

// Takes the outer edge, so after AdjustExtent the anchor lies beyond the small box.
void VersionItem::BottomAnchor(int& x, int& y) {
  const Rect& r = geometry().Outer();
  x = r.right;
  y = (r.top + r.bottom) / 2;
}

int VersionItem::HasName(std::string_view text) const {
  return cstr_CompareNoCase(text, TextOf(SLOT_VERSION)) == 0 ? 1 : 0;
}

// A leading spacer counts as no successor, so a version with branches alone still ends its line.
int VersionItem::HasLineSuccessor() const {
  return children() != nullptr && children()->IsKind(KIND_SPACER) == 0 ? 1 : 0;
}

// Takes ownership; a null item is ignored. Lines are compared without regard to case.
void VersionItem::AddSuccessor(std::unique_ptr<TreeItem> item) {
  if (item == nullptr) return;
  item->SetParent(this);
  std::unique_ptr<TreeItem>& head = children_head();
  if (cstr_CompareNoCase(item->TextOf(SLOT_LINE), TextOf(SLOT_LINE)) != 0) {
    // A branch: the first place stays for the line's own successor.
    if (head == nullptr) {
      auto spacer = itemtree_NewBranchSpacer(painter());
      spacer->SetParent(this);
      TreeItem::Append(head, std::move(spacer));
    }
    itemtree_InsertByLine(head, 0, std::move(item));
    return;
  }
  // The spacer has to go before the real successor takes the first place.
  if (head != nullptr && head->IsKind(KIND_SPACER)) TreeItem::FreeList(TreeItem::Unlink(head, head.get()));
  TreeItem::PushFront(head, std::move(item));
}

void VersionItem::DrawSideBox(CanvasView* canvas, const Rect& box) {
  const int side = 2 * item_Times(LineHeight(), 0.3f);
  // Must agree with SideBoxWidth: if item_Times gives 6, the side is 12 and the right edge falls
  // 15 past the version's box, the last column of the widened item.
  const int left = box.left + measured_width_ - 1 + 3;
  const int top = (box.top + box.bottom) / 2 - side / 2;
  tk_SetFillColor(canvas, kTkGreen);
  tk_DrawRectangle(canvas, left, top, left + side, top + side, 2);
  tk_SetPenColor(canvas, kTkBlack);
  tk_DrawRectangle(canvas, left, top, left + side, top + side, 1);
}

void VersionItem::Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) {
  RowPainter* p = painter();
  if (canvas == nullptr || p == nullptr) return;
  PaintBackground(canvas, scroll, clip);
  const Rect all = WindowOuter(scroll);
  // The version's own box, without the room of the small box.
  const Rect box{all.left, all.top, all.left + measured_width_ - 1, all.bottom};
  const bool selected = Has(ITEM_SELECTED) != 0;
  tk_SetFillColor(canvas, selected ? kTkBlack : !Has(ITEM_OWN_SITE) ? kTkSnow2 : kTkWhite);
  tk_DrawRectangle(canvas, box.left, box.top, box.right, box.bottom, 2);
  tk_SetPenColor(canvas, kTkBlack);
  tk_DrawRectangle(canvas, box.left, box.top, box.right, box.bottom, 1);
  const int baseline = box.top + (box.bottom - box.top + 1 - LineHeight()) / 2 + p->TopMargin();
  item_CentreText(*p, canvas, box.left, box.right, baseline, TextOf(SLOT_VERSION), selected ? kTkWhite : kTkBlack);
  if (Has(ITEM_CURRENT)) tk_DrawRectangle(canvas, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, 1);
  if (Has(ITEM_RECORD_FLAG2)) tk_DrawLine(canvas, box.left, box.top, box.right, box.bottom);
  int after = box.right;
  if (Has(ITEM_WORKING)) {
    DrawSideBox(canvas, box);
    // The same sum as SideBoxWidth, so that the line's text clears the small box.
    after = box.right + 3 + 2 * item_Times(LineHeight(), 0.3f);
  }
  if (!HasLineSuccessor()) {
    tk_SetTextColor(canvas, kTkBlack);
    p->DrawText(after + CharWidth(), baseline, TextOf(SLOT_LINE));
  }
  // Drawn last, as it covers the same rectangle as the current version's black frame; the pen then
  // goes back to black.
  if (selected) {
    tk_SetPenColor(canvas, kTkWhite);
    tk_DrawRectangle(canvas, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, 1);
    tk_SetPenColor(canvas, kTkBlack);
  }
}
