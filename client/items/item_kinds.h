// The kinds of tree items: each answers one kind bit, keeps its texts in
// the slots of TreeItem and measures and paints itself through the view's
// painter.
//
//   kind   class             texts
//   0x1    ProductItem       product, version shown, directory, icon, label
//   0x2    ProductRefItem    as ProductItem (a product reference)
//   0x4    DocumentItem      product, version, document, version text, file,
//                            icon, lock owner
//   0x8    VersionItem       product, version, file, line, based-on version
//   0x10   AliasItem         product, version, alias
//   0x40   DocVersItem       product, version, document, number, file
//   0x80   BranchSpacerItem  -
//   0x100  TagItem           tag text
//
// The first child of a version is its successor on its own line or a
// branch spacer; its branches follow in line order (AddSuccessor).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/items/tree_item.h"

class ProductItem : public TreeItem {
 public:
  ProductItem(TreeItem* parent, RowPainter* painter, std::string_view product, std::string_view version);
  int StepX() override;
  int StepY() override;
  void Measure() override;
  int HitMark(int x, int y) override;
  int IsKind(int mask) const override { return mask & KIND_PRODUCT; }
  void Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) override;
  void TopAnchor(int& x, int& y) override;
  void BottomAnchor(int& x, int& y) override;
  void MoveTo(int x, int y, int column_width) override;
  int HasName(std::string_view text) const override;
  int MatchesPattern(std::string_view pattern) const override;
  std::string GetName() const override;
  void ComputeLabel() override;
  const std::string& GetFilePath() override;
  int ExistsOnDisk() override;
};

class ProductRefItem final : public ProductItem {
 public:
  using ProductItem::ProductItem;
  int IsKind(int mask) const override { return mask & KIND_PRODUCT_REF; }
};

class DocumentItem final : public TreeItem {
 public:
  // The file path and icon name may be empty; all the texts go into one
  // block.
  DocumentItem(TreeItem* parent, RowPainter* painter, std::string_view product, std::string_view version,
               std::string_view document, std::string_view version_text, std::string_view file_path = {},
               std::string_view icon_name = {});
  // The same with the product and version of shared texts (SLOT_PRODUCT,
  // SLOT_VERSION), as the documents of one product hold them.
  DocumentItem(TreeItem* parent, RowPainter* painter, const SharedTexts& product_version, std::string_view document,
               std::string_view version_text, std::string_view file_path, std::string_view icon_name);
  int StepY() override;
  void Measure() override;
  // Measure with the item's document and version texts given (the very
  // texts it holds): its maker has them at hand, and a fill of thousands
  // need not read them back out of each item.
  void MeasureTexts(std::string_view document, std::string_view version_text);
  int IsKind(int mask) const override { return mask & KIND_DOCUMENT; }
  void Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) override;
  // Centred in its column. Inline: a layout places thousands.
  void MoveTo(int x, int y, int column_width) override {
    geometry().MoveTo(x + column_width / 2 - geometry().Width() / 2, y);
  }
  int HasName(std::string_view text) const override;
  std::string GetName() const override { return std::string(TextOf(SLOT_DOCUMENT)); }
  // 1 when the document stands as one the second maker above would make of
  // these texts (no icon name) with the box Measure would give it now
  // (TreeItem::StartOver; the caller takes it out of its list); 0, with
  // nothing changed, when its texts or painter differ or the painter's
  // generation changed since it was measured.
  int Renew(RowPainter* painter, const SharedTexts& product_version, std::string_view document,
            std::string_view version_text, std::string_view file_path);

 private:
  // The painter's generation when the item was measured (0: never).
  std::uint64_t measured_ = 0;
};

class VersionItem final : public TreeItem {
 public:
  VersionItem(RowPainter* painter, std::string_view product, std::string_view version);
  int StepX() override;
  int StepY() override;
  void Measure() override;
  void AdjustExtent() override;
  int IsKind(int mask) const override { return mask & KIND_VERSION; }
  void Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) override;
  // Left middle and right middle: the version graph runs left to right.
  void TopAnchor(int& x, int& y) override;
  void BottomAnchor(int& x, int& y) override;
  int HasName(std::string_view text) const override;
  std::string GetName() const override { return std::string(TextOf(SLOT_VERSION)); }

  // Links a version based on this one: the same line's successor first
  // (a spacer standing first goes), branches after it in line order.
  void AddSuccessor(std::unique_ptr<TreeItem> item);
  // 1 when the first child continues this version's line.
  int HasLineSuccessor() const;
  // The small box right of a working version (the box given in window
  // coordinates).
  void DrawSideBox(CanvasView* canvas, const Rect& box);

 private:
  int SideBoxWidth() const;
  int measured_width_ = 0;
};

class AliasItem final : public TreeItem {
 public:
  AliasItem(RowPainter* painter, std::string_view product, std::string_view version, std::string_view alias);
  int StepX() override;
  int StepY() override;
  void Measure() override;
  int IsKind(int mask) const override { return mask & KIND_ALIAS; }
  void Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) override;
  int HasName(std::string_view text) const override;
  std::string GetName() const override { return std::string(TextOf(SLOT_LABEL)); }
};

class DocVersItem final : public TreeItem {
 public:
  DocVersItem(RowPainter* painter, std::string_view product, std::string_view version, std::string_view document,
              std::string_view number);
  int StepY() override;
  void Measure() override;
  int IsKind(int mask) const override { return mask & KIND_DOCVERS; }
  void Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) override;
  void MoveTo(int x, int y, int column_width) override;
  int HasName(std::string_view text) const override;
  std::string GetName() const override { return std::string(TextOf(SLOT_NUMBER)); }
};

class BranchSpacerItem final : public TreeItem {
 public:
  explicit BranchSpacerItem(RowPainter* painter) : TreeItem(painter) {}
  int StepY() override;
  void Measure() override;
  int IsKind(int mask) const override { return mask & KIND_SPACER; }
};

class TagItem final : public TreeItem {
 public:
  TagItem(RowPainter* painter, std::string_view text);
  int StepX() override;
  int StepY() override;
  void Measure() override;
  int IsKind(int mask) const override { return mask & KIND_TAG; }
  void Paint(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) override;
};

// A lock owner's text may name an icon only when it is a plain name: other
// accounts write it, and a path, URL or device name must not make the views
// open a file of someone else's choosing.
int item_IsPlainName(std::string_view name);
