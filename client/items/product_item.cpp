/*
 * Keeps a product's name, version, path and label in text slots and answers for its box in the
 * tree: size, anchors, painting and name matching. Sizes and drawing are left to the row painter,
 * the path and the presence of the product to the store questions. Label, icon name, path and
 * presence are each looked up once, guarded by a bit in cache that is set before the question is
 * put. Measure comes first, because StepY, the anchors and painting read the geometry it sets.
 */
#include <string>

#include "base/text/cstr.h"
#include "base/text/silence_scope.h"
#include "client/items/item_drawing.h"
#include "client/items/item_kinds.h"
#include "client/model/store_questions.h"
#include "client/paint/row_painter.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_palette.h"

namespace {

// Splits at the first ';' (no ';': all of it is the first part).
void SplitAtSemicolon(std::string_view text, std::string_view& first, std::string_view& second) {
  // Without a ';' the position is npos and substr takes the whole text. Only the first one splits:
  // "a;b;c" gives "a" and "b;c".
  const std::size_t at = text.find(';');
  first = text.substr(0, at);
  second = at == std::string_view::npos ? std::string_view() : text.substr(at + 1);
}

}  // namespace

ProductItem::ProductItem(TreeItem* parent, RowPainter* painter, std::string_view product, std::string_view version)
    : TreeItem(painter) {
  SetParent(parent);
  // The path is not set here, so SLOT_PATH has to be filled before the first GetFilePath, which
  // converts it just once.
  SetTexts({{SLOT_PRODUCT, product}, {SLOT_VERSION, version}});
}

int ProductItem::StepX() { return painter() != nullptr ? painter()->ProductStepX() : 0; }

// Reads the height, so it has to be asked after Measure.
int ProductItem::StepY() { return painter() != nullptr ? painter()->ProductStepY(geometry().Height()) : 0; }

void ProductItem::Measure() {
  RowPainter* p = painter();
  if (p == nullptr) return;
  // With icons the box holds the label, so it is known before the size.
  if (Has(ITEM_SHOW_ICON)) ComputeLabel();
  const int hash = Has(ITEM_HASH_MARKED);
  const int whole = Has(ITEM_UNABRIDGED);
  const int width = p->ProductWidth(TextOf(SLOT_PRODUCT), TextOf(SLOT_VERSION), TextOf(SLOT_LABEL), hash, whole);
  const int height = p->ProductHeight(hash, whole);
  geometry().SetSize(width, height);
  geometry().advance = p->ProductAdvance(width);
  int mark_width = 0;
  int mark_height = 0;
  p->ProductMark(width, height, mark_width, mark_height);
  // The inner box is the mark, at the top left corner of the outer one; painting and the anchors
  // read it back from the geometry.
  geometry().SetInner(0, 0, mark_width, mark_height);
}

int ProductItem::HitMark(int x, int y) {
  if (painter() == nullptr) return 0;
  return painter()->ProductMarkHit(geometry().Outer(), x, y, Has(ITEM_HASH_MARKED), IsKind(KIND_PRODUCT_REF) ? 1 : 0);
}

void ProductItem::Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) {
  RowPainter* p = painter();
  if (canvas == nullptr || p == nullptr) return;
  PaintBackground(canvas, scroll, clip);
  // The bit is set before the name is asked for, so that an empty answer is not asked for again at
  // every paint.
  if (Has(ITEM_SHOW_ICON) && (cache & ITEM_CACHE_ICON) == 0) {
    cache |= ITEM_CACHE_ICON;
    SetText(SLOT_ICON, p->ProductIconName(TextOf(SLOT_PRODUCT), TextOf(SLOT_VERSION)));
    ComputeLabel();
  }
  const Rect box = WindowOuter(scroll);
  const bool drop_target = TestDisplay(DISPLAY_DROP_TARGET) != 0;
  // A reference that is a drop target is drawn as a plain product, with the frame below added.
  const int reference = !drop_target && IsKind(KIND_PRODUCT_REF) ? 1 : 0;
  p->DrawProduct(box, WindowInner(scroll), TextOf(SLOT_PRODUCT), TextOf(SLOT_VERSION), TextOf(SLOT_LABEL),
                 TextOf(SLOT_ICON), Has(ITEM_HASH_MARKED), Has(ITEM_UNABRIDGED), reference);
  if (Has(ITEM_NOT_SELECTABLE)) p->ShadeBox(box);
  if (drop_target) {
    const Rect frame = WindowInner(scroll);
    // White goes down first, so that it shows wherever the black pass in style 3 leaves a pixel
    // out.
    tk_SetPenColor(canvas, kTkWhite);
    tk_DrawLine(canvas, frame.left, frame.top, frame.right, frame.top);
    tk_DrawLine(canvas, frame.left, frame.top, frame.left, frame.bottom);
    tk_SetPenColor(canvas, kTkBlack);
    tk_SetLineStyle(canvas, 3);
    tk_DrawLine(canvas, frame.left, frame.top, frame.right, frame.top);
    tk_DrawLine(canvas, frame.left, frame.top, frame.left, frame.bottom);
    // The style stays with the canvas, so it is put back before the cross and whatever is drawn
    // later.
    tk_SetLineStyle(canvas, 1);
  }
  if (Has(ITEM_MISSING)) item_DrawCross(canvas, Rect{box.left + 3, box.top + 3, box.right - 3, box.bottom - 3}, 5);
  if (Has(ITEM_SELECTED)) p->MarkSelected(box);
}

void ProductItem::TopAnchor(int& x, int& y) {
  if (painter() == nullptr) return TreeItem::TopAnchor(x, y);
  painter()->ProductTopAnchor(geometry().Outer(), geometry().AbsoluteInner(), x, y);
}

void ProductItem::BottomAnchor(int& x, int& y) {
  if (painter() == nullptr) return TreeItem::BottomAnchor(x, y);
  painter()->ProductBottomAnchor(geometry().Outer(), geometry().AbsoluteInner(), x, y);
}

void ProductItem::MoveTo(int x, int y, int) {
  if (painter() != nullptr) painter()->ProductPlace(x, y);
  geometry().MoveTo(x, y);
}

// An empty version part fits any version: "p" and "p;" both match p in version w, while "p;x" does
// not.
int ProductItem::HasName(std::string_view text) const {
  std::string_view product;
  std::string_view version;
  SplitAtSemicolon(text, product, version);
  if (cstr_CompareNoCase(product, TextOf(SLOT_PRODUCT)) != 0) return 0;
  return version.empty() || cstr_CompareNoCase(version, TextOf(SLOT_VERSION)) == 0 ? 1 : 0;
}

int ProductItem::MatchesPattern(std::string_view pattern) const {
  std::string_view product_pattern;
  std::string_view version_pattern;
  SplitAtSemicolon(pattern, product_pattern, version_pattern);
  std::string product(TextOf(SLOT_PRODUCT));
  // Only the item's own texts are raised to upper case; the pattern is used as it came.
  if (!cstr_Match(cstr_ToUpper(product), product_pattern)) return 0;
  if (version_pattern.empty()) return 1;
  std::string version(TextOf(SLOT_VERSION));
  return cstr_Match(cstr_ToUpper(version), version_pattern) ? 1 : 0;
}

std::string ProductItem::GetName() const {
  std::string name(TextOf(SLOT_PRODUCT));
  name += ';';
  name += TextOf(SLOT_VERSION);
  return name;
}

// Settles the presence as well, which may take ITEM_SHOW_ICON away and set ITEM_MISSING.
void ProductItem::ComputeLabel() {
  if ((cache & ITEM_CACHE_LABEL) != 0) return;
  cache |= ITEM_CACHE_LABEL;
  if (painter() != nullptr) SetText(SLOT_LABEL, painter()->ProductLabel(TextOf(SLOT_PRODUCT), TextOf(SLOT_VERSION)));
  ExistsOnDisk();
}

// The converted path overwrites the one in SLOT_PATH, so the bit also keeps a converted path from
// being converted a second time.
const std::string& ProductItem::GetFilePath() {
  if ((cache & ITEM_CACHE_PATH) == 0) {
    cache |= ITEM_CACHE_PATH;
    SetText(SLOT_PATH, model_Questions().ConvertPath(TextOf(SLOT_PATH)));
  }
  return GetText(SLOT_PATH);
}

// The answer is kept in ITEM_MISSING. A product that is present leaves the state alone, so an
// ITEM_MISSING set earlier stays.
int ProductItem::ExistsOnDisk() {
  if ((cache & ITEM_CACHE_EXISTS) == 0) {
    cache |= ITEM_CACHE_EXISTS;
    // A name that is no safe path component names no file; painting and
    // the rules ask this quietly.
    SilenceScope quiet(SilenceScope::What::kReportsAndLines);
    const std::string location = GetFilePath();
    if (model_Questions().ProductPresent(TextOf(SLOT_PRODUCT), location) == 0) {
      state &= ~ITEM_SHOW_ICON;
      state |= ITEM_MISSING;
    }
  }
  return Has(ITEM_MISSING) ? 0 : 1;
}
