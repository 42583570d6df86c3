// RowPainter: how the items of a view measure and draw themselves.
//
// Life of a painter: a view embeds one, constructed with every member 0 or
// none, and Init() hands it the canvas it draws on, the view font and that
// font's measures (neither owned; both outlive the painter's drawing). From
// then on the items call its operations while they measure and paint. The
// base class gives plain boxes; the view painter (view_painter.h) replaces
// the product operations with the boxes of the views, with or without
// icons.
//
// Measures: every width, height, step and advance is worked out in single
// precision and passed through itemtree_RoundOdd, so boxes have odd sizes
// and a middle pixel. Rectangles have inclusive corners; the boxes handed
// to the drawing operations are in the canvas's coordinates.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/text/rect.h"
#include "client/paint/text_widths.h"

class CanvasView;
struct ToolkitFont;

// n - (n remainder 2) + 1 with n the value truncated toward zero: an even n
// becomes n + 1, an odd n stays. Products reach it rounded to single
// precision (a float argument), so 20 x 3.3 is 66 and answers 67.
// Inline: every measure of every item passes through it.
inline int itemtree_RoundOdd(float value) {
  // Measures are small; a value outside the int range (a broken font)
  // must not become undefined behaviour.
  const float clamped = std::clamp(value, -1.0e9f, 1.0e9f);
  const int n = static_cast<int>(clamped);
  return n - (n % 2) + 1;
}

class RowPainter {
 public:
  RowPainter() = default;
  virtual ~RowPainter() = default;
  RowPainter(const RowPainter&) = delete;
  RowPainter& operator=(const RowPainter&) = delete;

  // top_margin: what the first text line of a product box stands below the
  // box's top (the view font's base line); spare: kept for derived painters.
  void Init(CanvasView* graphics, ToolkitFont* font, int char_width, int char_height, int top_margin, int spare);
  void SetLockIcon(std::string_view name) { lock_icon_ = name; }
  const std::string& LockIcon() const { return lock_icon_; }
  // The measures of the view font. Kept as int: a large view font would not
  // fit the small integers the measures once were.
  int CharWidth() const { return char_width_; }
  int LineHeight() const { return char_height_; }
  int TopMargin() const { return top_margin_; }
  int Spare() const { return spare_; }
  CanvasView* Graphics() const { return graphics_; }
  ToolkitFont* Font() const { return font_; }
  // Which measures the painter gives: a new number, never given before in
  // the process, whenever they may change (Init, a painter's settings). An
  // item measured when the painter had the generation it has now would
  // measure its texts alike again.
  std::uint64_t Generation() const { return generation_; }
  // Width in pixels of the text in the view font (0 without a font). Each
  // text is measured once per font: a view of many documents measures its
  // names when it fills, lays them out and paints them again and again.
  int TextWidth(std::string_view text) const;
  // How many texts were measured in a font (not answered from the widths
  // already known) since the painter was made.
  std::uint64_t Measurements() const { return measurements_; }
  // Draws the text with its base line at y, over what is there.
  void DrawText(int x, int y, std::string_view text);
  // The shadow right of and below a frame: two lines each, 1 and 2 pixels
  // out.
  void DrawShadow(const Rect& frame);

  // Inverts the box inset by 1 (the selection mark).
  void MarkSelected(const Rect& box);
  // Greys the box over (items that cannot be selected).
  void ShadeBox(const Rect& box);

  // The operations items measure and draw through, in slot order.
  virtual int ProductWidth(std::string_view product, std::string_view version, std::string_view label,
                           int hash_marked, int unabridged);
  virtual int ProductHeight(int hash_marked, int unabridged);
  virtual int ProductAdvance(int width);
  virtual int ProductStepX();
  virtual int ProductStepY(int height);
  // The framed area of a product box of that size, as width and height from
  // the box's top-left corner.
  virtual void ProductMark(int width, int height, int& mark_width, int& mark_height);
  // 1 when the point lies on the corner mark of the box.
  virtual int ProductMarkHit(const Rect& box, int x, int y, int hash_marked, int reference);
  // outer: the box; inner: the framed area, both in canvas coordinates.
  virtual void DrawProduct(const Rect& outer, const Rect& inner, std::string_view product, std::string_view version,
                           std::string_view label, std::string_view icon_name, int hash_marked, int unabridged,
                           int reference);
  virtual void ProductTopAnchor(const Rect& outer, const Rect& inner, int& x, int& y);
  virtual void ProductBottomAnchor(const Rect& outer, const Rect& inner, int& x, int& y);
  virtual void ProductPlace(int& x, int& y);
  virtual std::string ProductIconName(std::string_view product, std::string_view version);
  virtual std::string ProductLabel(std::string_view product, std::string_view version);
  virtual int DocumentWidth(std::string_view document, std::string_view version_text);
  virtual int VersionWidth(std::string_view version);
  virtual int AliasWidth(std::string_view alias);
  virtual int DocVersWidth(std::string_view number);
  virtual int TagWidth(std::string_view tag) { return AliasWidth(tag); }

 protected:
  // For a painter whose settings change its measures.
  void NewGeneration() { generation_ = NextGeneration(); }

 private:
  static std::uint64_t NextGeneration();

  CanvasView* graphics_ = nullptr;
  ToolkitFont* font_ = nullptr;
  int char_width_ = 0;
  int char_height_ = 0;
  int top_margin_ = 0;
  int spare_ = 0;
  std::string lock_icon_;
  // The widths of texts in font_, emptied with a new font.
  mutable TextWidths widths_;
  // A document's name and version joined, kept to be filled again.
  std::string joined_;
  mutable std::uint64_t measurements_ = 0;
  std::uint64_t generation_ = NextGeneration();
};
