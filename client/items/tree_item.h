// TreeItem: one thing of the product database as a view shows it (a
// product, a product reference, a document, a version, an alias, a document
// version, a tag, or the invisible spacer of the version graph), with its
// texts, its box, its state bits and its place in a tree.
//
// Life of an item: made by one maker per kind (item_tree.h), measured and
// moved by the view, linked into a list of siblings; the list that holds an
// item owns it, and freeing an item frees the lists below it (children,
// aliases, document version, tags) and the siblings after it. Values that
// cost a database or disk read (the working test, the lock query, the
// existence test, the label, the converted path) are computed once, marked
// in the cache bits, and kept until the view rebuilds its items.
//
// Every item gets an id that is never given again in the process; values
// that outlive a tree (a script's SV values kept in globals) hold the id,
// not the item, and TreeItem::FromId answers none once the item is gone.
//
// The texts lie in one block of the item pool (item_texts.h), read as
// views by TextOf. GetText answers a string for callers that keep one: the
// first call copies the item's texts into strings of its own, which then
// follow every change, so that an item read only by the views never holds
// them.
//
// An item knows no window: it measures and paints through the view's
// painter, into the canvas it is handed, at its box less the view's scroll
// offset. Boxes are in tree coordinates, with inclusive corners.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "base/text/rect.h"
#include "base/text/wstring.h"
#include "client/items/item_texts.h"

class CanvasView;
class RowPainter;

// State bits.
enum : std::uint32_t {
  ITEM_FIRST_IN_COLUMN = 0x1,
  ITEM_SELECTED = 0x2,
  ITEM_WORKING = 0x4,
  ITEM_CURRENT = 0x8,
  ITEM_HASH_MARKED = 0x10,
  ITEM_NOT_SELECTABLE = 0x20,
  ITEM_RECORD_FLAG1 = 0x40,
  ITEM_RECORD_FLAG2 = 0x80,
  ITEM_LOCKED = 0x100,
  ITEM_SHOW_ICON = 0x200,
  ITEM_UNABRIDGED = 0x400,
  ITEM_MISSING = 0x800,
  ITEM_OWN_SITE = 0x1000,
};

// Cache bits: which lazily computed values are known.
enum : std::uint32_t {
  ITEM_CACHE_WORKING = 0x1,
  ITEM_CACHE_LOCK = 0x2,
  ITEM_CACHE_EXISTS = 0x4,
  ITEM_CACHE_LABEL = 0x8,
  ITEM_CACHE_PATH = 0x10,
  ITEM_CACHE_ICON = 0x20,
};

// Kind bits (IsKind masks).
enum : int {
  KIND_PRODUCT = 0x1,
  KIND_PRODUCT_REF = 0x2,
  KIND_DOCUMENT = 0x4,
  KIND_VERSION = 0x8,
  KIND_ALIAS = 0x10,
  KIND_DOCVERS = 0x40,
  KIND_SPACER = 0x80,
  KIND_TAG = 0x100,
  KIND_ANY_PRODUCT = KIND_PRODUCT | KIND_PRODUCT_REF,
};

// Display flags of the label: 1 labelled product, 2 the label's own path,
// 4 the current drop target.
enum : std::uint32_t { DISPLAY_LABELLED = 0x1, DISPLAY_OWN_PATH = 0x2, DISPLAY_DROP_TARGET = 0x4 };

// Text slots (which kind uses which: tree_item.cpp).
enum : int {
  SLOT_PRODUCT = 0,
  SLOT_VERSION = 1,
  SLOT_DOCUMENT = 2,
  SLOT_NUMBER = 3,
  SLOT_PATH = 4,
  SLOT_LINE = 5,
  SLOT_ICON = 6,
  SLOT_BASED_ON = 7,
  SLOT_LOCK_OWNER = 8,
  SLOT_LABEL = 9,
};

// The view's scroll offset; tree = view + the nearest integer of it.
struct ScrollRecord {
  float x = 0.0f;
  float y = 0.0f;
};
int scroll_Round(float offset);

// The box of an item: the outer rectangle, the inner one relative to it
// (a product's framed area, a document's picture) and the advance (the
// room the item wants beside it).
class ItemGeometry {
 public:
  // Inline: every item of a fill is measured and placed.
  void SetSize(int width, int height) {
    outer_.right = outer_.left + width - 1;
    outer_.bottom = outer_.top + height - 1;
  }
  void MoveTo(int x, int y) { Offset(x - outer_.left, y - outer_.top); }
  void Offset(int dx, int dy) {
    outer_.left += dx;
    outer_.right += dx;
    outer_.top += dy;
    outer_.bottom += dy;
  }
  void SetInner(int x, int y, int width, int height) { inner_ = Rect{x, y, x + width - 1, y + height - 1}; }
  void SetOuter(int x, int y, int width, int height);
  const Rect& Outer() const { return outer_; }
  const Rect& Inner() const { return inner_; }
  // The inner rectangle placed in the outer one.
  Rect AbsoluteInner() const;
  int Width() const { return outer_.right - outer_.left + 1; }
  int Height() const { return outer_.bottom - outer_.top + 1; }
  int advance = 0;
  bool HitsInner(int x, int y) const;
  bool Meets(const Rect& clip) const;

 private:
  Rect outer_{0, 0, -1, -1};
  Rect inner_{0, 0, -1, -1};
};

class TreeItem {
 public:
  static constexpr int kSlots = ItemTexts::kSlots;
  // Labels are 8-bit texts of at most this many characters.
  static constexpr std::size_t kMaxLabel = 300;

  explicit TreeItem(RowPainter* painter);
  virtual ~TreeItem();
  // Items live in the item pool (item_pool.h).
  static void* operator new(std::size_t size);
  static void* operator new(std::size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* memory, std::size_t size) noexcept;
  TreeItem(const TreeItem&) = delete;
  TreeItem& operator=(const TreeItem&) = delete;

  virtual int StepX() { return 0; }
  virtual int StepY() { return 0; }
  virtual void Measure() {}
  virtual void AdjustExtent() {}
  virtual void Remeasure() {}
  virtual int HitMark(int, int) { return 0; }
  virtual int IsKind(int) const { return 0; }
  // Paints the item into the canvas: its box less the scroll offset; clip
  // in tree coordinates.
  virtual void Paint(CanvasView*, const ScrollRecord&, const Rect&) {}
  virtual void TopAnchor(int& x, int& y);
  virtual void BottomAnchor(int& x, int& y);
  virtual void MoveTo(int x, int y, int column_width);
  virtual int HasName(std::string_view) const { return 0; }
  virtual int MatchesPattern(std::string_view pattern) const;
  virtual std::string GetName() const { return {}; }
  virtual void ComputeLabel() {}
  virtual const std::string& GetFilePath() { return GetText(SLOT_PATH); }
  // 1 when the item's file exists or is not tested; a missing file clears
  // the show-icon bit and sets the missing bit (once).
  virtual int ExistsOnDisk();

  // The slot's text, valid until the slot changes.
  std::string_view TextOf(int slot) const { return texts_.Get(slot); }
  // The same as a string of the item's own, valid as long as the item.
  const std::string& GetText(int slot) const;
  void SetText(int slot, std::string_view text);
  // Sets several slots at once (one new block for all).
  void SetTexts(std::initializer_list<ItemTexts::Text> texts);
  // Replaces all the texts: those given in their slots, the shared ones in
  // the others (held, not copied, until a text of the item changes).
  void SetTextsOver(const SharedTexts& shared, std::initializer_list<ItemTexts::Text> texts);
  // SetTextsOver for the slots given when compiled (ItemTexts::AssignOverIn).
  template <int... kGiven, class... Views>
  void SetTextsOverIn(const SharedTexts& shared, const Views&... texts) {
    texts_.AssignOverIn<kGiven...>(shared, texts...);
    if (strings_ != nullptr) CopyStrings();
  }
  // The same as SetText, for callers that built the text as a string.
  void MoveText(int slot, std::string text);
  // The texts shared with other items (none while all are the item's own).
  SharedTexts HeldShared() const { return texts_.HeldShared(); }
  void SetNumber(int number) { number_ = number; }
  int Number() const { return number_; }

  // The display label, as 8-bit text (cut to kMaxLabel).
  void SetLabel(std::string_view text);
  std::string GetLabel() const;
  int TestDisplay(std::uint32_t flags) const { return (display_ & flags) != 0 ? 1 : 0; }
  void SetDisplay(std::uint32_t flags) { display_ |= flags; }
  void ClearDisplay(std::uint32_t flags) { display_ &= ~flags; }

  std::uint32_t state = 0;
  std::uint32_t cache = 0;
  int Has(std::uint32_t bits) const { return (state & bits) != 0 ? 1 : 0; }

  ItemGeometry& geometry() { return geometry_; }
  const ItemGeometry& geometry() const { return geometry_; }
  // The boxes less the view's scroll offset.
  Rect WindowOuter(const ScrollRecord& scroll) const;
  Rect WindowInner(const ScrollRecord& scroll) const;
  RowPainter* painter() const { return painter_; }

  // The item's id (never 0) and the live item of an id, or none once it
  // was freed (0 finds none).
  std::uint64_t id() const { return id_; }
  static TreeItem* FromId(std::uint64_t id);

  // Tree links. The list that holds an item owns it.
  TreeItem* next() const { return next_.get(); }
  TreeItem* previous() const { return previous_; }
  TreeItem* parent() const { return parent_; }
  void SetParent(TreeItem* parent) { parent_ = parent; }
  TreeItem* children() const { return children_.get(); }
  TreeItem* aliases() const { return aliases_.get(); }
  TreeItem* docvers() const { return docvers_.get(); }
  TreeItem* tags() const { return tags_.get(); }
  std::unique_ptr<TreeItem>& children_head() { return children_; }
  std::unique_ptr<TreeItem>& aliases_head() { return aliases_; }
  std::unique_ptr<TreeItem>& docvers_head() { return docvers_; }
  std::unique_ptr<TreeItem>& tags_head() { return tags_; }

  // Appends to the children (parent set), the aliases (parent set); puts a
  // tag first (the last attached first); sets the document version. Each
  // answers the item.
  TreeItem* AddChild(std::unique_ptr<TreeItem> item);
  TreeItem* AddAlias(std::unique_ptr<TreeItem> item);
  TreeItem* AddTag(std::unique_ptr<TreeItem> item);
  TreeItem* SetDocVers(std::unique_ptr<TreeItem> item);

  // A count that changes whenever any list of items gains, loses or frees
  // an item: what was learnt of the lists' members (a paint index) holds
  // only while it stays the same.
  static std::uint64_t ListChanges();

  // Frees a whole list (each item with its lists), without recursion along
  // the siblings however long the list is.
  static void FreeList(std::unique_ptr<TreeItem> first);
  // List surgery on a list given by its head.
  static TreeItem* Append(std::unique_ptr<TreeItem>& head, std::unique_ptr<TreeItem> item);
  static TreeItem* PushFront(std::unique_ptr<TreeItem>& head, std::unique_ptr<TreeItem> item);
  // Puts the item right before `before` (a member of the list), or at the
  // end when `before` is null.
  static TreeItem* InsertBefore(std::unique_ptr<TreeItem>& head, TreeItem* before, std::unique_ptr<TreeItem> item);
  // Puts the item right after `after` (a member of the list), or first when
  // `after` is null: a list built in order keeps its last item and appends
  // without a walk.
  static TreeItem* InsertAfter(std::unique_ptr<TreeItem>& head, TreeItem* after, std::unique_ptr<TreeItem> item);
  // Takes the item out of the list and gives it back.
  static std::unique_ptr<TreeItem> Unlink(std::unique_ptr<TreeItem>& head, TreeItem* item);

 protected:
  // Fills the part of the box inside the clip with the window background
  // and sets the black pen, as every item does before it draws.
  void PaintBackground(CanvasView* canvas, const ScrollRecord& scroll, const Rect& clip) const;
  int CharWidth() const;
  int LineHeight() const;
  // 1 when the texts are just those SetTextsOver with these would set.
  int HoldsOver(const SharedTexts& shared, std::initializer_list<ItemTexts::Text> texts) const {
    return texts_.HoldsOver(shared, texts);
  }
  // The item stands for a new one of its kind with its texts and
  // measures: a new id, no parent, no state or cache bits, label or
  // display flags, no lists of its own, GetText's strings gone; its box,
  // measured, at the origin. Its place among its siblings is kept: the
  // caller takes it out of that list.
  void StartOver();

 private:
  // GetText's strings made again from the texts.
  void CopyStrings() const;
  // StartOver's rarer part: the label, GetText's strings and the lists.
  void DropOwnLists();
  // What a layout walk reads comes first, within one cache line: the
  // links it follows and the box it sets.
  std::unique_ptr<TreeItem> next_;
  std::unique_ptr<TreeItem> children_;
  ItemGeometry geometry_;
  TreeItem* previous_ = nullptr;
  TreeItem* parent_ = nullptr;
  std::unique_ptr<TreeItem> aliases_;
  std::unique_ptr<TreeItem> docvers_;
  std::unique_ptr<TreeItem> tags_;
  ItemTexts texts_;
  // GetText's strings (none until it is first called).
  mutable std::unique_ptr<std::string[]> strings_;
  // Only labelled products have one.
  std::unique_ptr<WString> label_;
  std::uint32_t display_ = 0;
  int number_ = 0;
  RowPainter* painter_;
  std::uint64_t id_;
};
