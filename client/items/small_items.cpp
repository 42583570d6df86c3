// The small kinds: aliases, document versions, tags and the branch spacer.
#include "base/text/cstr.h"
#include "client/items/item_drawing.h"
#include "client/items/item_kinds.h"
#include "client/paint/row_painter.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_palette.h"

namespace {

// The text at left + 2, centred from top to bottom.
void DrawSideText(RowPainter& p, CanvasView* canvas, const Rect& box, std::string_view text) {
  tk_SetTextColor(canvas, kTkBlack);
  // The box edges are inclusive, hence the + 1: top 10 and bottom 24 make 15 rows, and a line of
  // 13 starts (15 - 13) / 2 = 1 row below the top, before the top margin is added.
  p.DrawText(box.left + 2, box.top + (box.bottom - box.top + 1 - p.LineHeight()) / 2 + p.TopMargin(), text);
}

}  // namespace

AliasItem::AliasItem(RowPainter* painter, std::string_view product, std::string_view version, std::string_view alias)
    : TreeItem(painter) {
  // The alias itself goes into SLOT_LABEL, which is what HasName compares and Paint draws.
  SetTexts({{SLOT_PRODUCT, product}, {SLOT_VERSION, version}, {SLOT_LABEL, alias}});
}

int AliasItem::StepX() { return itemtree_RoundOdd(item_Float(CharWidth()) * 3.0f); }

// One pixel less than the height taken in Measure, before rounding: 14 against 15 for a line of
// 13.
int AliasItem::StepY() { return itemtree_RoundOdd(item_Float(LineHeight() + 1)); }

void AliasItem::Measure() {
  if (painter() == nullptr) return;
  geometry().SetSize(painter()->AliasWidth(TextOf(SLOT_LABEL)), itemtree_RoundOdd(item_Float(LineHeight() + 2)));
  geometry().advance = 0;
}

int AliasItem::HasName(std::string_view text) const { return cstr_CompareNoCase(text, TextOf(SLOT_LABEL)) == 0 ? 1 : 0; }

void AliasItem::Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) {
  if (canvas == nullptr || painter() == nullptr) return;
  PaintBackground(canvas, scroll, clip);
  const Rect box = WindowOuter(scroll);
  DrawSideText(*painter(), canvas, box, TextOf(SLOT_LABEL));
  if (Has(ITEM_CURRENT)) {
    // Two rectangles, the second one pixel further in on every side, make a frame of double width.
    tk_DrawRectangle(canvas, box.left, box.top, box.right, box.bottom, 1);
    tk_DrawRectangle(canvas, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, 1);
  }
  if (Has(ITEM_SELECTED)) painter()->MarkSelected(box);
}

DocVersItem::DocVersItem(RowPainter* painter, std::string_view product, std::string_view version,
                         std::string_view document, std::string_view number)
    : TreeItem(painter) {
  SetTexts({{SLOT_PRODUCT, product}, {SLOT_VERSION, version}, {SLOT_DOCUMENT, document}, {SLOT_NUMBER, number}});
}

// Less than a third of a line: 3.9 for a line of 13, before rounding.
int DocVersItem::StepY() { return itemtree_RoundOdd(item_Float(LineHeight()) * 0.3f); }

void DocVersItem::Measure() {
  if (painter() == nullptr) return;
  const int width = painter()->DocVersWidth(TextOf(SLOT_NUMBER));
  geometry().SetSize(width, itemtree_RoundOdd(item_Float(LineHeight() + 1)));
  geometry().advance = 0;
  // The inner box is the page picture. Paint starts the number at this same 0.78 of a line plus 3
  // pixels, so the two factors have to change together.
  geometry().SetInner(0, 0, item_Times(LineHeight(), 0.78f), LineHeight() + 1);
}

void DocVersItem::MoveTo(int x, int y, int column_width) {
  const int width = geometry().Width();
  // Centres a box narrower than its column: width 40 in a column of 70 at x 100 lands at 100 + 35
  // - 20 = 115. A wider box stays at x, so that it does not stick out to the left.
  geometry().MoveTo(width < column_width ? x + column_width / 2 - width / 2 : x, y);
}

int DocVersItem::HasName(std::string_view text) const {
  return cstr_CompareNoCase(text, TextOf(SLOT_NUMBER)) == 0 ? 1 : 0;
}

void DocVersItem::Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) {
  RowPainter* p = painter();
  if (canvas == nullptr || p == nullptr) return;
  PaintBackground(canvas, scroll, clip);
  const Rect box = WindowOuter(scroll);
  const Rect page = WindowInner(scroll);
  item_DrawPage(canvas, page, item_Times(LineHeight(), 0.4f));
  tk_SetTextColor(canvas, kTkBlack);
  p->DrawText(box.left + item_Times(LineHeight(), 0.78f) + 3,
              box.top + (box.bottom - box.top + 1 - LineHeight()) / 2 + p->TopMargin(), TextOf(SLOT_NUMBER));
  // The cross covers the page and not the whole box, which leaves the number readable.
  if (Has(ITEM_MISSING)) item_DrawCross(canvas, page, 3);
  if (Has(ITEM_SELECTED)) {
    p->MarkSelected(box);
    tk_SetPenColor(canvas, kTkWhite);
    // Drawn after the selection mark so that the white edge stays on top; the pen then goes back
    // to black for whatever is drawn next.
    tk_DrawRectangle(canvas, box.left, box.top, box.right, box.bottom, 1);
    tk_SetPenColor(canvas, kTkBlack);
  }
}

int BranchSpacerItem::StepY() { return itemtree_RoundOdd(item_Float(LineHeight()) * 3.0f); }

// Takes up height but no width: 15.6 for a line of 13, before rounding.
void BranchSpacerItem::Measure() { geometry().SetSize(0, itemtree_RoundOdd(item_Float(LineHeight()) * 1.2f)); }

// The text is kept whole in SLOT_LABEL, so something like "q;w" is not split into product and
// version.
TagItem::TagItem(RowPainter* painter, std::string_view text) : TreeItem(painter) { SetText(SLOT_LABEL, text); }

int TagItem::StepX() { return itemtree_RoundOdd(item_Float(CharWidth()) * 3.0f); }

int TagItem::StepY() { return itemtree_RoundOdd(item_Float(LineHeight() + 1)); }

void TagItem::Measure() {
  if (painter() == nullptr) return;
  geometry().SetSize(painter()->TagWidth(TextOf(SLOT_LABEL)), itemtree_RoundOdd(item_Float(LineHeight() + 2)));
  geometry().advance = 0;
}

// Draws no selection mark and no frame, so ITEM_SELECTED and ITEM_CURRENT are not looked at here.
void TagItem::Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) {
  if (canvas == nullptr || painter() == nullptr) return;
  PaintBackground(canvas, scroll, clip);
  DrawSideText(*painter(), canvas, WindowOuter(scroll), TextOf(SLOT_LABEL));
}
