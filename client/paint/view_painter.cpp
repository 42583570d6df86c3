/*
 * Measures and draws product boxes and finds their icon names and labels. The measuring methods
 * and DrawProduct share the character width, the line height, the icon setting and the maximum
 * name length, so a change to a margin or a cut in one of them usually needs its match in the
 * other. LookUp serves both ProductIconName and ProductLabel; DrawProduct does not call it but
 * takes the label and icon name as arguments.
 */
#include "client/paint/view_painter.h"

#include <algorithm>

#include "base/text/cstr.h"
#include "client/paint/icon_cache.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_palette.h"

namespace {

constexpr int kIconSize = 24;

float F(int value) { return static_cast<float>(value); }

}  // namespace

void ViewPainter::SetMaxProductLength(int length) {
  max_product_length_ = std::max(length, kMinProductLength);
  NewGeneration();
}

void ViewPainter::FlushCaches() {
  icon_answers_.clear();
  label_answers_.clear();
}

std::string ViewPainter::CutName(std::string_view text, int n) {
  if (n < 0) n = 0;
  if (text.size() <= static_cast<std::size_t>(n) + 2) return std::string(text);
  std::string out(text.substr(0, static_cast<std::size_t>(n)));
  out += "..";
  return out;
}

int ViewPainter::ProductWidth(std::string_view product, std::string_view version, std::string_view label,
                              int, int unabridged) {
  std::string a(label.empty() ? product : label);
  std::string b(version);
  // Both lines are cut before they are measured, so a long name widens the box only up to the
  // maximum plus two dots.
  if (!unabridged) {
    a = CutName(a, max_product_length_);
    b = CutName(b, max_product_length_);
  }
  const int cw = CharWidth();
  const int text = std::max(TextWidth(a), TextWidth(b));
  // The 2 is added after the minimum is applied: with 6-pixel characters the narrowest box is 48 +
  // 2 = 50, made 51.
  if (show_icons_) return itemtree_RoundOdd(std::max(F(cw) * 8.0f, F(text + cw + 26)) + 2.0f);
  // The margin is two characters, but at least 8 pixels: 12 for 6-pixel characters, and 8 instead
  // of 6 for 3-pixel ones.
  return itemtree_RoundOdd(std::max(F(cw) * 8.0f, F(text + std::max(2 * cw, std::max(cw, 4) + 4))));
}

int ViewPainter::ProductHeight(int, int) {
  const int ch = LineHeight();
  if (!show_icons_) return itemtree_RoundOdd(F(ch) * 3.3f);
  // Truncated from double precision: 20 x 3.3f is 65.99..., so 65.
  const int tall = static_cast<int>(static_cast<double>(ch) * static_cast<double>(3.3f));
  // Low lines still leave 32 pixels before the 2 are added: a line height of 8 gives 26, raised to
  // 32, then 34, made 35.
  return itemtree_RoundOdd(F(std::max(32, tall) + 2));
}

int ViewPainter::ProductAdvance(int width) { return itemtree_RoundOdd(F(width + CharWidth() + ProductStepX())); }

int ViewPainter::ProductStepX() { return itemtree_RoundOdd(F(LineHeight())); }

int ViewPainter::ProductStepY(int height) {
  if (show_icons_) return itemtree_RoundOdd(F(height - LineHeight()));
  return itemtree_RoundOdd(F(LineHeight()) * 2.3f);
}

void ViewPainter::ProductMark(int width, int height, int& mark_width, int& mark_height) {
  mark_width = width - 2;
  mark_height = height - 2;
}

int ViewPainter::ProductMarkHit(const Rect& box, int x, int y, int, int reference) {
  // The same 2 or 4 as e in DrawProduct, so the area that answers a click follows the drawn mark;
  // change both together.
  const int d = reference ? 4 : 2;
  // The right and bottom edges count as inside the box.
  if (x < box.left || x > box.right || y < box.top || y > box.bottom) return 0;
  return x > box.right - CharWidth() - d && y < box.top + CharWidth() + d ? 1 : 0;
}

void ViewPainter::DrawProduct(const Rect& outer, const Rect& inner, std::string_view product,
                              std::string_view version, std::string_view label, std::string_view icon_name,
                              int hash_marked, int unabridged, int reference) {
  CanvasView* g = Graphics();
  if (g == nullptr) return;
  const int d = reference ? 2 : 0;
  const int cw = CharWidth();
  const int ch = LineHeight();
  int n = max_product_length_;
  int x0 = 0;
  int y = 0;
  tk_SetPenColor(g, kTkBlack);
  if (show_icons_) {
    const IconImage* icon = icon_name.empty() ? nullptr : IconCache::Get(icon_name);
    x0 = outer.left + 5 + d;
    // Without a usable icon the text starts where the icon would have stood and keeps its full
    // length.
    if (icon != nullptr && icon->pixels != nullptr) {
      tk_DrawBitmap(g, icon->pixels.get(), outer.left + 5 + d, outer.top + 5 + d, icon->width, icon->height,
                    kIconSize, kIconSize);
      x0 += 21;
      // The icon takes room from the text, so fewer characters are kept: 16 / 6 = 2 fewer at 6
      // pixels each. With very narrow characters n can fall below 0, which CutName takes as 0. The
      // test on cw avoids a division by zero.
      if (cw > 0) n -= 16 / cw;
    }
    y = outer.top + 5 + d + static_cast<int>(static_cast<double>(ch) * static_cast<double>(0.8f));
  } else {
    x0 = outer.left + std::max(cw / 2, 2) + d;
    y = outer.top + static_cast<int>(static_cast<double>(ch) * static_cast<double>(0.2f)) + d + TopMargin();
  }
  std::string first(label.empty() ? product : label);
  std::string second(version);
  if (!unabridged) {
    first = CutName(first, n);
    second = CutName(second, n);
  }
  DrawText(x0, y, first);
  DrawText(x0, y + ch, second);
  if (hash_marked) {
    const int hx = show_icons_ ? outer.left + 5 + d : x0;
    tk_DrawRectangle(g, hx, outer.bottom - d - 8, hx + 3, outer.bottom - d - 5, 1);
  }
  tk_DrawRectangle(g, inner.left, inner.top, inner.right, inner.bottom, 1);
  // A reference gets a second frame 2 pixels inside the first; d moves its text and marks inward
  // by the same 2.
  if (reference) tk_DrawRectangle(g, inner.left + 2, inner.top + 2, inner.right - 2, inner.bottom - 2, 1);
  DrawShadow(inner);
  // The corner mark: pointing up while the names are cut, down when they
  // are shown whole; a click on it toggles that.
  const int e = d + 2;
  const int c = cw;
  const int h = c / 2;
  tk_SetFillColor(g, kTkBlack);
  if (!unabridged) {
    // With 6-pixel characters, no reference and a box whose right is 58 and top 10, the base runs
    // from 50,15 to 56,15 and the tip is at 53,12.
    tk_SetPolygonPoint(0, inner.right - c - e, inner.top + h + e);
    tk_SetPolygonPoint(1, inner.right - e, inner.top + h + e);
    tk_SetPolygonPoint(2, inner.right - h - e, inner.top + e);
  } else {
    tk_SetPolygonPoint(0, inner.right - c - e, inner.top + e);
    tk_SetPolygonPoint(1, inner.right - h - e, inner.top + h + e);
    tk_SetPolygonPoint(2, inner.right - e, inner.top + e);
  }
  tk_DrawPolygon(g, 3, 2);
}

std::string ViewPainter::ProductIconName(std::string_view product, std::string_view version) {
  return LookUp(product, version, true);
}

std::string ViewPainter::ProductLabel(std::string_view product, std::string_view version) {
  return LookUp(product, version, false);
}

std::string ViewPainter::LookUp(std::string_view product, std::string_view version, bool icon) {
  if (!show_icons_) return {};
  // A product listed in the folder cache ends the search here, even when its icon or label is
  // empty.
  if (const FolderEntry* entry = folder_cache_.Find(product)) return icon ? entry->icon : entry->label;
  // Names compare as every look-up of the system does; the empty name is
  // equal to none, so it is never remembered.
  const std::string key = cstr_CaseKey(product);
  auto& answers = icon ? icon_answers_ : label_answers_;
  if (!product.empty()) {
    if (auto at = answers.find(key); at != answers.end()) return at->second;
  }
  if (questions_ == nullptr) return {};
  std::string answer;
  // The script is given the version, but the answer is kept by product alone, so the first version
  // asked about answers for the others until FlushCaches.
  const int rc = icon ? questions_->ProductIcon(product, version, answer)
                      : questions_->ProductLabel(product, version, answer);
  // Returning before the answer is stored lets the next look-up ask the script again.
  if (rc != 0) return {};
  if (!product.empty()) answers[key] = answer;
  return answer;
}
