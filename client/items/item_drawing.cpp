/*
 * Draws the shapes and centred text that item kinds share, each step leaving the line width at 1
 * or the text colour black where it changed them.
 */
#include "client/items/item_drawing.h"

#include "client/paint/row_painter.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_palette.h"

// A line height of 16 with factor 0.4 gives 6, the fold of a document's page.
int item_Times(int value, float factor) {
  return static_cast<int>(static_cast<double>(value) * static_cast<double>(factor));
}

void item_DrawCross(CanvasView* canvas, const Rect& box, int pen_width) {
  tk_SetLineWidth(canvas, pen_width);
  tk_DrawLine(canvas, box.left, box.top, box.right, box.bottom);
  tk_DrawLine(canvas, box.left, box.bottom, box.right, box.top);
  tk_SetLineWidth(canvas, 1);
}

void item_CentreText(RowPainter& painter, CanvasView* canvas, int left, int right, int y, std::string_view text,
                     int colour) {
  tk_SetTextColor(canvas, colour);
  const int width = painter.TextWidth(text);
  // Both edges count as inside: from 0 to 100, a text 20 wide starts at (101 - 20) / 2 = 40. A
  // text wider than the span sticks out on both sides.
  painter.DrawText(left + (right - left + 1 - width) / 2, y, text);
  tk_SetTextColor(canvas, kTkBlack);
}

void item_DrawPage(CanvasView* canvas, const Rect& box, int fold) {
  const int corner = box.right - fold;
  tk_DrawLine(canvas, box.left, box.top, corner, box.top);
  tk_DrawLine(canvas, corner, box.top, box.right, box.top + fold);
  tk_DrawLine(canvas, box.right, box.top + fold, box.right, box.bottom);
  tk_DrawLine(canvas, box.right, box.bottom, box.left, box.bottom);
  tk_DrawLine(canvas, box.left, box.bottom, box.left, box.top);
  tk_DrawLine(canvas, corner, box.top, corner, box.top + fold);
  tk_DrawLine(canvas, corner, box.top + fold, box.right, box.top + fold);
}
