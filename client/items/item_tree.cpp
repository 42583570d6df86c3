/*
 * Builds tree items and works on finished trees from the first item of a sibling list: searches,
 * hit tests, scroll arithmetic, ordered insertion and the text forms of names. The makers hand out
 * ownership through unique_ptr, while walks and searches borrow raw pointers that hold good until
 * the item is freed. Two private walk templates serve the name and kind searches and differ in the
 * lists they enter; setting state, moving and measuring go through the full walk with a visitor.
 * Loops run along siblings and recursion goes down into an item's lists, so stack depth follows
 * nesting, not list length. View points are turned into tree coordinates before boxes are tested.
 */
#include "client/items/item_tree.h"

#include <algorithm>
#include <new>

#include "base/text/cstr.h"
#include "client/paint/row_painter.h"

namespace {

// The nothrow form of new answers null when the item's own memory cannot be had, so a maker that
// touches the item afterwards has to test it first.
template <class Item, class... Args>
std::unique_ptr<TreeItem> Make(Args&&... args) {
  return std::unique_ptr<TreeItem>(new (std::nothrow) Item(std::forward<Args>(args)...));
}

// All four edges belong to the rectangle: with left 10 and right 19, both x = 10 and x = 19 are
// inside.
bool Contains(const Rect& r, int x, int y) { return x >= r.left && x <= r.right && y >= r.top && y <= r.bottom; }

// The search walk: the first item the test accepts.
template <class Test>
TreeItem* SearchWalk(TreeItem* list, const Test& test) {
  for (TreeItem* item = list; item != nullptr; item = item->next()) {
    if (test(*item)) return item;
    if (item->tags() == nullptr) {
      // Tags hide both of these lists from the search, and a document version hides the aliases. A
      // match in a hidden list is not found here, though the kind walk would reach it.
      TreeItem* found = item->docvers() != nullptr ? SearchWalk(item->docvers(), test) : SearchWalk(item->aliases(), test);
      if (found != nullptr) return found;
    }
    if (TreeItem* found = SearchWalk(item->children(), test)) return found;
  }
  return nullptr;
}

// The kind walk.
template <class Test>
TreeItem* KindWalk(TreeItem* list, const Test& test) {
  // Tags are not entered, so a tag is found only when the list passed in is itself a list of tags.
  for (TreeItem* item = list; item != nullptr; item = item->next()) {
    if (test(*item)) return item;
    if (TreeItem* found = KindWalk(item->docvers(), test)) return found;
    if (TreeItem* found = KindWalk(item->aliases(), test)) return found;
    if (TreeItem* found = KindWalk(item->children(), test)) return found;
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<TreeItem> itemtree_NewProduct(RowPainter* painter, std::uint32_t flags, std::string_view product,
                                              std::string_view version) {
  auto item = Make<ProductItem>(nullptr, painter, product, version);
  // The flags are added to the state the constructor left; none of its bits are cleared.
  if (item != nullptr) item->state |= flags;
  return item;
}

std::unique_ptr<TreeItem> itemtree_NewProductRef(RowPainter* painter, std::uint32_t flags, std::string_view product,
                                                 std::string_view version) {
  auto item = Make<ProductRefItem>(nullptr, painter, product, version);
  if (item != nullptr) item->state |= flags;
  return item;
}

std::unique_ptr<TreeItem> itemtree_NewDocument(RowPainter* painter, std::string_view product,
                                               std::string_view version, std::string_view document,
                                               std::string_view version_text, std::string_view file_path,
                                               std::string_view icon_name) {
  return Make<DocumentItem>(nullptr, painter, product, version, document, version_text, file_path, icon_name);
}

std::unique_ptr<TreeItem> itemtree_NewDocument(RowPainter* painter, const SharedTexts& product_version,
                                               std::string_view document, std::string_view version_text,
                                               std::string_view file_path, std::string_view icon_name) {
  return Make<DocumentItem>(nullptr, painter, product_version, document, version_text, file_path, icon_name);
}

std::unique_ptr<TreeItem> itemtree_RenewDocument(std::unique_ptr<TreeItem>& old, RowPainter* painter,
                                                 const SharedTexts& product_version, std::string_view document,
                                                 std::string_view version_text, std::string_view file_path) {
  // The kind is tested before the cast, as the old list may hold items of other kinds that have no
  // Renew.
  auto renews = [&](TreeItem* item) {
    return item->IsKind(KIND_DOCUMENT) &&
           static_cast<DocumentItem*>(item)->Renew(painter, product_version, document, version_text, file_path);
  };
  // Compares the document name alone, and is asked after Renew has refused: the same document, but
  // with something changed.
  auto named = [&](TreeItem* item) { return item->IsKind(KIND_DOCUMENT) && item->TextOf(SLOT_DOCUMENT) == document; };
  TreeItem* first = old.get();
  if (first == nullptr) return nullptr;
  if (renews(first)) return TreeItem::Unlink(old, first);
  // The document as it was: the one made now replaces it.
  if (named(first)) {
    TreeItem::Unlink(old, first).reset();
    return nullptr;
  }
  // Taken before the first item is unlinked, since the link to it is read from that item.
  TreeItem* second = first->next();
  if (second == nullptr) return nullptr;
  // With A, B, C left and B wanted, A neither renews nor bears the name, so A is freed, B is
  // handed back and the list goes on from C.
  if (renews(second)) {
    TreeItem::Unlink(old, first).reset();
    return TreeItem::Unlink(old, second);
  }
  if (named(second)) {
    TreeItem::Unlink(old, first).reset();
    TreeItem::Unlink(old, second).reset();
  }
  // Neither item matched, so the list stays whole. With B, C left and a new document A wanted,
  // nothing is freed and B is still first when its turn comes.
  return nullptr;
}

std::unique_ptr<TreeItem> itemtree_NewVersion(RowPainter* painter, std::string_view product,
                                              std::string_view version) {
  return Make<VersionItem>(painter, product, version);
}

std::unique_ptr<TreeItem> itemtree_NewAlias(RowPainter* painter, std::string_view product, std::string_view version,
                                            std::string_view alias) {
  return Make<AliasItem>(painter, product, version, alias);
}

std::unique_ptr<TreeItem> itemtree_NewTag(RowPainter* painter, std::string_view text) {
  return Make<TagItem>(painter, text);
}

std::unique_ptr<TreeItem> itemtree_NewDocVers(RowPainter* painter, std::string_view product,
                                              std::string_view version, std::string_view document,
                                              std::string_view number) {
  return Make<DocVersItem>(painter, product, version, document, number);
}

std::unique_ptr<TreeItem> itemtree_NewBranchSpacer(RowPainter* painter) { return Make<BranchSpacerItem>(painter); }

void itemtree_FreeList(std::unique_ptr<TreeItem> list) { TreeItem::FreeList(std::move(list)); }

int itemtree_FreeSubLists(TreeItem* list, int aliases, int docvers, int tags) {
  int freed = 0;
  for (TreeItem* item = list; item != nullptr; item = item->next()) {
    // Takes the head by reference, so that the list is moved out of the item's own pointer and not
    // merely out of a copy.
    auto free_one = [&freed](std::unique_ptr<TreeItem>& head) {
      if (head == nullptr) return;
      TreeItem::FreeList(std::move(head));
      freed = 1;
    };
    if (aliases) free_one(item->aliases_head());
    if (docvers) free_one(item->docvers_head());
    if (tags) free_one(item->tags_head());
    // The |= evaluates its right side even when freed is already 1, so the children are still
    // cleared; a short-circuiting || would skip them.
    freed |= itemtree_FreeSubLists(item->children(), aliases, docvers, tags);
  }
  return freed;
}

// The visitor runs before the item's lists and its next sibling are read, so it may change the
// item but must not free it.
void itemtree_FullWalk(TreeItem* list, const std::function<void(TreeItem&)>& visit) {
  for (TreeItem* item = list; item != nullptr; item = item->next()) {
    visit(*item);
    itemtree_FullWalk(item->children(), visit);
    itemtree_FullWalk(item->tags(), visit);
    itemtree_FullWalk(item->docvers(), visit);
    itemtree_FullWalk(item->aliases(), visit);
  }
}

void itemtree_SetStateAll(TreeItem* list, std::uint32_t mask, int on) {
  itemtree_FullWalk(list, [mask, on](TreeItem& item) {
    if (on) {
      item.state |= mask;
    } else {
      item.state &= ~mask;
    }
  });
}

// The full walk takes tags, document versions and aliases along, so they keep their places
// relative to their item.
void itemtree_OffsetAll(TreeItem* list, int dx, int dy) {
  itemtree_FullWalk(list, [dx, dy](TreeItem& item) { item.geometry().Offset(dx, dy); });
}

void itemtree_MeasureAll(TreeItem* list) {
  itemtree_FullWalk(list, [](TreeItem& item) { item.Measure(); });
}

TreeItem* itemtree_FindByName(TreeItem* list, std::string_view text) {
  return SearchWalk(list, [text](TreeItem& item) { return item.HasName(text) != 0; });
}

TreeItem* itemtree_FindKind(TreeItem* list, int mask) {
  return KindWalk(list, [mask](TreeItem& item) { return item.IsKind(mask) != 0; });
}

// Unlike itemtree_FindByName, this also looks into document versions and aliases of items with
// tags, so the two can answer differently for one name.
TreeItem* itemtree_FindKindByName(TreeItem* list, std::string_view text, int mask) {
  return KindWalk(list, [text, mask](TreeItem& item) { return item.IsKind(mask) != 0 && item.HasName(text) != 0; });
}

TreeItem* itemtree_FindSiblingByName(TreeItem* list, std::string_view text) {
  for (TreeItem* item = list; item != nullptr; item = item->next()) {
    if (item->HasName(text)) return item;
  }
  return nullptr;
}

// The item is compared by address and never read. Only siblings and children are walked: an item
// held in a tag, document version or alias list is answered with none.
TreeItem* itemtree_Contains(TreeItem* list, const TreeItem* item) {
  if (item == nullptr) return nullptr;
  for (TreeItem* at = list; at != nullptr; at = at->next()) {
    if (at == item) return at;
    if (TreeItem* found = itemtree_Contains(at->children(), item)) return found;
  }
  return nullptr;
}

TreeItem* itemtree_FindCurrent(TreeItem* list) {
  for (TreeItem* item = list; item != nullptr; item = item->next()) {
    if (item->Has(ITEM_CURRENT)) return item;
    if (TreeItem* found = itemtree_FindCurrent(item->children())) return found;
  }
  return nullptr;
}

// With n = 3 the first three siblings count, with n = 0 the whole list. Children are not looked
// at, and an empty list gives 0.
int itemtree_MaxAdvance(TreeItem* list, int n) {
  int widest = 0;
  int seen = 0;
  for (TreeItem* item = list; item != nullptr && (n == 0 || seen < n); item = item->next(), ++seen) {
    widest = std::max(widest, item->geometry().advance);
  }
  return widest;
}

TreeItem* itemtree_DocumentColumn(TreeItem* list, int& count, int& widest) {
  count = 0;
  widest = 0;
  if (list == nullptr) return nullptr;
  // An item with children forms a column of its own, whatever its kind, and ends a run begun
  // before it.
  if (list->children() != nullptr) {
    count = 1;
    widest = list->geometry().advance;
    return list->next();
  }
  const bool documents = list->IsKind(KIND_DOCUMENT) != 0;
  TreeItem* item = list;
  // The first item's kind decides the run: for two documents followed by a version, count is 2 and
  // the version is answered.
  for (; item != nullptr && item->children() == nullptr && (item->IsKind(KIND_DOCUMENT) != 0) == documents;
       item = item->next()) {
    ++count;
    widest = std::max(widest, item->geometry().advance);
  }
  return item;
}

// Where boxes of siblings overlap, the later sibling wins. An item's lists are tried even when its
// own box misses the point, as nothing here requires them to lie inside it.
TreeItem* itemtree_FindItemAt(TreeItem* list, int x, int y) {
  TreeItem* last = list;
  while (last != nullptr && last->next() != nullptr) last = last->next();
  for (TreeItem* item = last; item != nullptr; item = item->previous()) {
    if (Contains(item->geometry().Outer(), x, y)) return item;
    if (TreeItem* found = itemtree_FindItemAt(item->children(), x, y)) return found;
    // The same choice as in the search walk, so a list that tags hide from a name search cannot be
    // hit either.
    if (item->tags() == nullptr) {
      TreeItem* more = item->docvers() != nullptr ? item->docvers() : item->aliases();
      if (TreeItem* found = itemtree_FindItemAt(more, x, y)) return found;
    }
  }
  return nullptr;
}

TreeItem* itemtree_ItemAtViewPoint(int x, int y, TreeItem* list, const ScrollRecord& scroll) {
  int tx = 0;
  int ty = 0;
  itemtree_ViewToTree(scroll, x, y, tx, ty);
  return itemtree_FindItemAt(list, tx, ty);
}

int itemtree_HitMarkAtViewPoint(TreeItem* item, int x, int y, const ScrollRecord& scroll) {
  if (item == nullptr) return 0;
  int tx = 0;
  int ty = 0;
  itemtree_ViewToTree(scroll, x, y, tx, ty);
  return item->HitMark(tx, ty);
}

// The offset is rounded before it is added, exactly as in itemtree_TreeToView, so the two undo
// each other without drifting by a pixel. With scroll.x at 10, view x 5 is tree x 15 and back.
void itemtree_ViewToTree(const ScrollRecord& scroll, int x, int y, int& tree_x, int& tree_y) {
  tree_x = x + scroll_Round(scroll.x);
  tree_y = y + scroll_Round(scroll.y);
}

void itemtree_TreeToView(const ScrollRecord& scroll, int x, int y, int& view_x, int& view_y) {
  view_x = x - scroll_Round(scroll.x);
  view_y = y - scroll_Round(scroll.y);
}

void itemtree_ScrollReset(ScrollRecord& scroll) { scroll = ScrollRecord{}; }

// Fractions are kept in the record and rounded only on use, so four steps of 0.25 add up to a
// whole pixel.
void itemtree_ScrollBy(ScrollRecord& scroll, float dx, float dy) {
  scroll.x += dx;
  scroll.y += dy;
}

int itemtree_IsFullyVisible(const TreeItem* item, const ScrollRecord& scroll, int width, int height) {
  if (item == nullptr) return 0;
  const Rect r = item->WindowOuter(scroll);
  // Right and bottom are compared strictly because the edges are inclusive: in a width of 100, a
  // right edge of 99 still shows and 100 does not.
  return r.left >= 0 && r.top >= 0 && r.right < width && r.bottom < height ? 1 : 0;
}

void itemtree_InsertByLine(std::unique_ptr<TreeItem>& head, int flag, std::unique_ptr<TreeItem> item) {
  if (item == nullptr) return;
  TreeItem* at = head.get();
  // Steps over the first item so that nothing can be put before it, whatever its line; "W" counts
  // as "w".
  if (at != nullptr && (flag == 0 || cstr_CompareNoCase(at->TextOf(SLOT_LINE), "w") == 0)) at = at->next();
  // Equal lines are passed too, so a new item lands after those of the same line and they keep the
  // order of insertion. Putting "b" into "w", "a", "c" with flag 1 skips "w", passes "a" and stops
  // before "c".
  const std::string_view line = item->TextOf(SLOT_LINE);
  while (at != nullptr && cstr_CompareNoCase(line, at->TextOf(SLOT_LINE)) >= 0) at = at->next();
  TreeItem::InsertBefore(head, at, std::move(item));
}

// Product P, version 1 and document D give "(P;1)D"; a missing item leaves out empty.
void item_DocumentIdentity(const TreeItem* item, std::string& out) {
  out.clear();
  if (item == nullptr) return;
  out = "(";
  out += item->TextOf(SLOT_PRODUCT);
  out += ';';
  out += item->TextOf(SLOT_VERSION);
  out += ')';
  out += item->TextOf(SLOT_DOCUMENT);
}

TreeItem* item_TopAncestor(TreeItem* item) {
  while (item != nullptr && item->parent() != nullptr) item = item->parent();
  return item;
}

// The item itself is tried first, then its ancestors upwards.
TreeItem* item_NearestLabelled(TreeItem* item) {
  for (; item != nullptr; item = item->parent()) {
    if (!item->GetLabel().empty()) return item;
  }
  return nullptr;
}

// The nearest label wins over the product, which is taken from the topmost ancestor and not from
// the item itself. Without an item both lookups answer none and out stays empty.
void item_PathName(TreeItem* item, std::string& out) {
  out.clear();
  if (TreeItem* labelled = item_NearestLabelled(item)) {
    out = labelled->GetLabel();
  } else if (TreeItem* top = item_TopAncestor(item)) {
    out = top->GetText(SLOT_PRODUCT);
  }
}

int item_IsSelectable(const TreeItem* item) { return item != nullptr && !item->Has(ITEM_NOT_SELECTABLE) ? 1 : 0; }

int item_Exists(TreeItem* item) { return item != nullptr ? item->ExistsOnDisk() : 0; }

// Splits at the first semicolon: "P;1;2" gives "P" and "1;2", and "P" alone gives an empty
// version. The text must not be a view into product, as it is read again after product has been
// overwritten.
void identity_SplitProductVersion(std::string_view text, std::string& product, std::string& version) {
  const std::size_t at = text.find(';');
  product.assign(text.substr(0, at));
  version.assign(at == std::string_view::npos ? std::string_view() : text.substr(at + 1));
}

// The reverse of the split as long as product holds no semicolon. The version must not be a view
// into out, which is overwritten before version is read.
void identity_FormatProductVersion(std::string_view product, std::string_view version, std::string& out) {
  out.assign(product);
  out += ';';
  out += version;
}
