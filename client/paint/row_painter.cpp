/*
 * Measures the items of a view in its font and draws products as plain framed boxes. Init sets the
 * canvas, the font and the character sizes that the rest reads; before it, texts measure 0 and
 * nothing is drawn. Text widths go through TextWidth, which remembers them until the next Init,
 * and the box sizes and steps end in itemtree_RoundOdd.
 */
#include "client/paint/row_painter.h"

#include <algorithm>

#include "toolkit/windows/tk_fonts.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_palette.h"
#include "toolkit/windows/tk_text.h"

std::uint64_t RowPainter::NextGeneration() {
  // One thread makes the painters and the items they measure.
  static std::uint64_t last = 0;
  // The first number given is 1, so 0 stands for no generation.
  return ++last;
}

void RowPainter::Init(CanvasView* graphics, ToolkitFont* font, int char_width, int char_height, int top_margin,
                      int spare) {
  NewGeneration();
  graphics_ = graphics;
  font_ = font;
  // The known widths belong to the font before; kept, they would answer for the new one.
  widths_.Clear();
  char_width_ = char_width;
  char_height_ = char_height;
  top_margin_ = top_margin;
  spare_ = spare;
  // Init sets the lock icon again, so SetLockIcon has to come after it.
  lock_icon_ = "KIVRASTO_ROOT:\\binder\\lockdoc.ico";
}

namespace {

// Enough for the names of the largest products shown; past it the widths
// are forgotten and measured again rather than held without end.
constexpr std::size_t kMaxKnownWidths = std::size_t{1} << 18;

}  // namespace

int RowPainter::TextWidth(std::string_view text) const {
  if (font_ == nullptr || text.empty()) return 0;
  if (const int known = widths_.Find(text); known >= 0) return known;
  int width = 0;
  int height = 0;
  tk_GetTextExtent(font_, text, width, height);
  ++measurements_;
  // Emptied before the add, so the text just measured stays known.
  if (widths_.size() >= kMaxKnownWidths) widths_.Clear();
  widths_.Add(text, std::max(width, 0));
  return width;
}

void RowPainter::DrawText(int x, int y, std::string_view text) {
  if (graphics_ != nullptr) tk_DrawTextTransparent(graphics_, x, y, tk_Widen(text));
}

void RowPainter::MarkSelected(const Rect& box) {
  if (graphics_ == nullptr) return;
  tk_SetDrawMode(graphics_, 5);
  tk_SetFillColor(graphics_, kTkBlack);
  tk_DrawRectangle(graphics_, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, 2);
  // Mode 0 is what the other drawing here expects; left at 5, the next frame or text would be
  // drawn in the mark's mode.
  tk_SetDrawMode(graphics_, 0);
}

void RowPainter::ShadeBox(const Rect& box) {
  if (graphics_ == nullptr) return;
  tk_SetFillColor(graphics_, kTkSnow4);
  tk_SetDrawMode(graphics_, 3);
  tk_DrawRectangle(graphics_, box.left, box.top, box.right, box.bottom, 2);
  tk_SetDrawMode(graphics_, 0);
  tk_SetFillColor(graphics_, kTkBlack);
}

// Starts one pixel in from the top and left for each step out, so the shadow looks cast down and
// right. It needs a canvas: DrawProduct calls it only after its own check.
void RowPainter::DrawShadow(const Rect& frame) {
  for (int at = 1; at <= 2; ++at) {
    tk_DrawLine(graphics_, frame.right + at, frame.top + at, frame.right + at, frame.bottom + at);
    tk_DrawLine(graphics_, frame.right + at, frame.bottom + at, frame.left + at, frame.bottom + at);
  }
}

int RowPainter::ProductWidth(std::string_view product, std::string_view version, std::string_view, int, int) {
  const int text = std::max(TextWidth(product), TextWidth(version));
  // With characters 7 wide the least width is 56, made 57; a text of 50 needs 50 + 14 = 64, made
  // 65.
  return itemtree_RoundOdd(std::max(static_cast<float>(char_width_) * 8.0f, static_cast<float>(text + 2 * char_width_)));
}

int RowPainter::ProductHeight(int, int) { return itemtree_RoundOdd(static_cast<float>(char_height_) * 3.3f); }

int RowPainter::ProductAdvance(int width) {
  // A line height of 20, characters 7 wide and a box of 65 give 92, made 93.
  return itemtree_RoundOdd(static_cast<float>(char_height_) * 1.0f + static_cast<float>(char_width_ + width));
}

int RowPainter::ProductStepX() { return itemtree_RoundOdd(static_cast<float>(char_height_) * 1.0f); }

int RowPainter::ProductStepY(int) { return itemtree_RoundOdd(static_cast<float>(char_height_) * 2.3f); }

void RowPainter::ProductMark(int, int, int& mark_width, int& mark_height) {
  mark_width = 0;
  mark_height = 0;
}

int RowPainter::ProductMarkHit(const Rect&, int, int, int, int) { return 0; }

void RowPainter::DrawProduct(const Rect& outer, const Rect&, std::string_view product, std::string_view version,
                             std::string_view, std::string_view, int hash_marked, int, int reference) {
  if (graphics_ == nullptr) return;
  const int inset = reference ? 5 : 3;
  // A reference has a second frame 2 pixels inside the first, so its texts move 2 right and 2
  // down. With top 100 and line height 20 the base lines are 120 and 140, or 122 and 142 for a
  // reference.
  const int first = outer.top + char_height_ + (reference ? 2 : 0);
  DrawText(outer.left + inset, first, product);
  DrawText(outer.left + inset, first + char_height_, version);
  if (hash_marked) {
    // Corners are inclusive, so this is a 3 by 3 square in the lower left, clear of the inner
    // frame as well.
    tk_DrawRectangle(graphics_, outer.left + inset, outer.bottom - inset - 3, outer.left + inset + 2,
                     outer.bottom - inset - 1, 1);
  }
  tk_DrawRectangle(graphics_, outer.left, outer.top, outer.right, outer.bottom, 1);
  if (reference) tk_DrawRectangle(graphics_, outer.left + 2, outer.top + 2, outer.right - 2, outer.bottom - 2, 1);
  DrawShadow(outer);
}

void RowPainter::ProductTopAnchor(const Rect& outer, const Rect&, int& x, int& y) {
  // Widths are odd, so this is the true middle pixel: corners 0 and 66 give 33, with 33 pixels on
  // either side.
  x = (outer.left + outer.right) / 2;
  y = outer.top;
}

void RowPainter::ProductBottomAnchor(const Rect& outer, const Rect&, int& x, int& y) {
  x = (outer.left + outer.right) / 2;
  y = outer.bottom;
}

void RowPainter::ProductPlace(int&, int&) {}

std::string RowPainter::ProductIconName(std::string_view, std::string_view) { return {}; }

std::string RowPainter::ProductLabel(std::string_view, std::string_view) { return {}; }

int RowPainter::DocumentWidth(std::string_view document, std::string_view version_text) {
  // Asks for "name;version" without building the text; only a width not yet known pays for the
  // join below.
  int width = font_ != nullptr ? widths_.FindNextJoined(document, ';', version_text) : -1;
  if (width < 0) {
    joined_.assign(document);
    joined_ += ';';
    joined_ += version_text;
    width = TextWidth(joined_);
  }
  return itemtree_RoundOdd(static_cast<float>(width + char_width_));
}

int RowPainter::VersionWidth(std::string_view version) {
  return itemtree_RoundOdd(static_cast<float>(std::max(5 * char_width_, TextWidth(version) + char_width_)));
}

int RowPainter::AliasWidth(std::string_view alias) { return itemtree_RoundOdd(static_cast<float>(TextWidth(alias) + 4)); }

int RowPainter::DocVersWidth(std::string_view number) {
  // The fraction is dropped after the sum: 20 x 0.78 + 10 + 3 is 28.6, cut to 28 and made 29.
  return itemtree_RoundOdd(static_cast<float>(char_height_) * 0.78f + static_cast<float>(TextWidth(number) + 3));
}
