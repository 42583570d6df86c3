/*
 * Makes, measures and paints the tree item of one document: a picture or file icon, the name and
 * version text beneath it, and a second text line for a lock owner or a working mark. The
 * constructors fill the text slots; measuring turns the two shown texts into a box and stamps it
 * with the painter's generation, and Paint works from that box. Renew checks the same texts and
 * stamp, so an existing item can serve again without a new measure.
 */
#include <string>

#include "base/text/cstr.h"
#include "client/items/item_drawing.h"
#include "client/items/item_kinds.h"
#include "client/items/item_tree.h"
#include "client/launch/launch_document.h"
#include "client/paint/icon_cache.h"
#include "client/paint/row_painter.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_palette.h"

namespace {

constexpr int kPictureWidth = 19;
constexpr int kPictureHeight = 24;
constexpr int kIconSize = 24;

void DrawIcon(CanvasView* canvas, const IconImage& icon, int x, int y) {
  if (icon.pixels == nullptr) return;
  tk_DrawBitmap(canvas, icon.pixels.get(), x, y, icon.width, icon.height, kIconSize, kIconSize);
}

}  // namespace

// Returns 1 only for a non-empty name free of slash, backslash, colon and opening parenthesis:
// plain gives 1, while a/b, c:x and .. give 0.
int item_IsPlainName(std::string_view name) {
  if (name.empty() || name == "." || name == "..") return 0;
  return name.find_first_of("/\\:(") == std::string_view::npos ? 1 : 0;
}

DocumentItem::DocumentItem(TreeItem* parent, RowPainter* painter, std::string_view product, std::string_view version,
                           std::string_view document, std::string_view version_text, std::string_view file_path,
                           std::string_view icon_name)
    : TreeItem(painter) {
  SetParent(parent);
  SetTexts({{SLOT_PRODUCT, product},
            {SLOT_VERSION, version},
            {SLOT_DOCUMENT, document},
            {SLOT_NUMBER, version_text},
            {SLOT_PATH, file_path},
            {SLOT_ICON, icon_name}});
}

DocumentItem::DocumentItem(TreeItem* parent, RowPainter* painter, const SharedTexts& product_version,
                           std::string_view document, std::string_view version_text, std::string_view file_path,
                           std::string_view icon_name)
    : TreeItem(painter) {
  SetParent(parent);
  // A fill gives no icon name: its documents' blocks are made for the
  // three slots alone (an empty text takes no room either way).
  if (icon_name.empty())
    SetTextsOverIn<SLOT_DOCUMENT, SLOT_NUMBER, SLOT_PATH>(product_version, document, version_text, file_path);
  else
    SetTextsOverIn<SLOT_DOCUMENT, SLOT_NUMBER, SLOT_PATH, SLOT_ICON>(product_version, document, version_text,
                                                                     file_path, icon_name);
}

// Here rather than with the other makers: the constructor and the measure
// are made one with it, as a fill calls it for every document.
std::unique_ptr<TreeItem> itemtree_NewMeasuredDocument(RowPainter* painter, const SharedTexts& product_version,
                                                       std::string_view document, std::string_view version_text,
                                                       std::string_view file_path) {
  // The item starts without a parent. When the allocation yields null, the measure is skipped and
  // the returned pointer is empty.
  auto* item = new (std::nothrow) DocumentItem(nullptr, painter, product_version, document, version_text, file_path, {});
  if (item != nullptr) item->MeasureTexts(document, version_text);
  return std::unique_ptr<TreeItem>(item);
}

// Before rounding this is one pixel more than the height in MeasureTexts: a line height of 16
// gives 40 + 24 = 64 here and 63 there. Change both formulas together.
int DocumentItem::StepY() { return itemtree_RoundOdd(item_Float(LineHeight()) * 2.5f + 24.0f); }

void DocumentItem::Measure() { MeasureTexts(TextOf(SLOT_DOCUMENT), TextOf(SLOT_NUMBER)); }

void DocumentItem::MeasureTexts(std::string_view document, std::string_view version_text) {
  RowPainter* p = painter();
  if (p == nullptr) return;
  const int width = p->DocumentWidth(document, version_text);
  const int height = itemtree_RoundOdd(item_Float(p->LineHeight()) * 2.5f + 24.0f - 1.0f);
  geometry().SetSize(width, height);
  geometry().advance = itemtree_RoundOdd(item_Float(p->CharWidth() + width));
  // Half of 19 rounds down to 9, which puts the picture's middle column on that of the box: a
  // width of 101 starts the picture at 41, and 41 + 9 = 50.
  geometry().SetInner(width / 2 - 9, 0, kPictureWidth, kPictureHeight);
  measured_ = p->Generation();
}

int DocumentItem::Renew(RowPainter* painter, const SharedTexts& product_version, std::string_view document,
                        std::string_view version_text, std::string_view file_path) {
  // The stamp means something only against the painter that gave it, and a newer generation means
  // the stored box may no longer fit, so either difference refuses the item before its texts are
  // compared.
  if (painter == nullptr || painter != this->painter() || measured_ != painter->Generation()) return 0;
  if (!HoldsOver(product_version, {{SLOT_DOCUMENT, document}, {SLOT_NUMBER, version_text}, {SLOT_PATH, file_path}}))
    return 0;
  StartOver();
  return 1;
}

int DocumentItem::HasName(std::string_view text) const {
  return cstr_CompareNoCase(text, TextOf(SLOT_DOCUMENT)) == 0 ? 1 : 0;
}

void DocumentItem::Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) {
  RowPainter* p = painter();
  if (canvas == nullptr || p == nullptr) return;
  PaintBackground(canvas, scroll, clip);
  if (Has(ITEM_SHOW_ICON) && (cache & ITEM_CACHE_ICON) == 0 && TextOf(SLOT_ICON).empty()) {
    // The bit is set before the lookup, so a file for which no icon is found is not looked up
    // again at the next paint while the bit stands.
    cache |= ITEM_CACHE_ICON;
    std::string icon;
    if (launch_IconForFile(GetFilePath(), GetText(SLOT_DOCUMENT), icon) == 0) SetText(SLOT_ICON, icon);
  }
  const IconImage* icon = Has(ITEM_SHOW_ICON) ? IconCache::Get(TextOf(SLOT_ICON)) : nullptr;
  const Rect box = WindowOuter(scroll);
  const Rect picture = WindowInner(scroll);
  const int middle = (box.left + box.right) / 2;
  if (icon != nullptr) {
    DrawIcon(canvas, *icon, middle - kIconSize / 2, box.top);
  } else {
    item_DrawPage(canvas, picture, item_Times(LineHeight(), 0.4f));
  }
  const int line = box.top + kPictureHeight + p->TopMargin();
  std::string shown(TextOf(SLOT_DOCUMENT));
  shown += ';';
  shown += TextOf(SLOT_NUMBER);
  item_CentreText(*p, canvas, box.left, box.right, line, shown, kTkBlack);
  // The owner and the working mark share the second text line, so a locked item shows its owner
  // even when ITEM_WORKING is set too.
  if (Has(ITEM_LOCKED)) {
    const std::string_view owner = TextOf(SLOT_LOCK_OWNER);
    item_CentreText(*p, canvas, box.left, box.right, line + LineHeight(), owner, kTkBlack);
    // Another account wrote the owner's text: only a plain name may pick an
    // icon, never a path or URL.
    if (item_IsPlainName(owner)) {
      if (const IconImage* face = IconCache::Get(owner)) DrawIcon(canvas, *face, box.left, box.top);
    }
  } else if (Has(ITEM_WORKING) && !Has(ITEM_SHOW_ICON)) {
    const int width = p->TextWidth("w");
    // The rectangle leaves one pixel on either side of the letter: in a box from 0 to 100 with a
    // letter 8 wide, the text starts at 46 and the rectangle runs from 45 to 54.
    const int left = middle - width / 2 - 1;
    const int top = line + LineHeight() - p->TopMargin();
    tk_SetFillColor(canvas, kTkGreen);
    tk_DrawRectangle(canvas, left, top, left + width + 1, top + LineHeight() - 1, 2);
    item_CentreText(*p, canvas, box.left, box.right, line + LineHeight(), "w", kTkBlack);
  }
  if (Has(ITEM_MISSING)) {
    item_DrawCross(canvas, Rect{middle - 15, picture.top, middle + 15, picture.bottom}, 5);
  }
  if (Has(ITEM_SELECTED)) {
    const IconImage* selected = nullptr;
    std::string name;
    // A selected icon is sought only when an ordinary icon was found, and it is drawn over that
    // one at the same place. The page picture, or a failed lookup, leads to the outline below.
    if (icon != nullptr && launch_SelectedIconForFile(GetFilePath(), GetText(SLOT_DOCUMENT), name) == 0) {
      selected = IconCache::Get(name);
    }
    if (selected != nullptr) {
      tk_SetDrawMode(canvas, 4);
      DrawIcon(canvas, *selected, middle - kIconSize / 2, box.top);
      // Draw mode and pen colour stay set on the canvas, so each branch puts its own back for
      // whatever is painted next.
      tk_SetDrawMode(canvas, 0);
    } else {
      p->MarkSelected(box);
      tk_SetPenColor(canvas, kTkWhite);
      tk_DrawRectangle(canvas, box.left + 1, box.top + 1, box.right - 1, box.bottom - 1, 1);
      tk_SetPenColor(canvas, kTkBlack);
    }
  }
}
