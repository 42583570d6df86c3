// Operations on whole trees of items: the makers of each kind, the walks
// and searches, hit testing, the scroll transformation, painting with the
// connection lines, line-ordered insertion and the view font.
//
// A list is given by its first item (null: an empty list); every operation
// accepts an empty list or a missing item and answers none or 0. Three
// walks are used, each exactly where named:
//   full walk:   the item, its children, tags, document version and
//                aliases (each walked alike), then the next sibling;
//   search walk: the item; its document version (or, without one, its
//                aliases) unless it has tags; its children; the next
//                sibling;
//   kind walk:   the item, its document version, aliases and children,
//                then the next sibling.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/items/item_kinds.h"
#include "client/items/tree_item.h"

class CanvasView;
class ColumnIndex;
class RowPainter;
struct ToolkitFont;
class ToolkitView;

// Makers; each answers the new item (none when memory runs out).
std::unique_ptr<TreeItem> itemtree_NewProduct(RowPainter* painter, std::uint32_t flags, std::string_view product,
                                              std::string_view version);
std::unique_ptr<TreeItem> itemtree_NewProductRef(RowPainter* painter, std::uint32_t flags, std::string_view product,
                                                 std::string_view version);
std::unique_ptr<TreeItem> itemtree_NewDocument(RowPainter* painter, std::string_view product,
                                               std::string_view version, std::string_view document,
                                               std::string_view version_text, std::string_view file_path,
                                               std::string_view icon_name);
// The same with the product and version of shared texts (SLOT_PRODUCT,
// SLOT_VERSION): a view makes one for all the documents of a product.
std::unique_ptr<TreeItem> itemtree_NewDocument(RowPainter* painter, const SharedTexts& product_version,
                                               std::string_view document, std::string_view version_text,
                                               std::string_view file_path, std::string_view icon_name);
// The same without an icon name, measured as it is made: a fill measures
// its documents from the texts it has at hand.
std::unique_ptr<TreeItem> itemtree_NewMeasuredDocument(RowPainter* painter, const SharedTexts& product_version,
                                                       std::string_view document, std::string_view version_text,
                                                       std::string_view file_path);
// A view filled again takes documents of its last fill for those it would
// make alike: the first item of `old` (the rest of that fill's list, in
// order), or the second when the first stood for a document gone, taken
// out of the list when DocumentItem::Renew makes it stand as new and
// measured; none when neither is such a document. Items passed over are
// freed, and so is one that stood for the same document as it was (named
// alike, among the first two): the one made now replaces it.
std::unique_ptr<TreeItem> itemtree_RenewDocument(std::unique_ptr<TreeItem>& old, RowPainter* painter,
                                                 const SharedTexts& product_version, std::string_view document,
                                                 std::string_view version_text, std::string_view file_path);
std::unique_ptr<TreeItem> itemtree_NewVersion(RowPainter* painter, std::string_view product,
                                              std::string_view version);
std::unique_ptr<TreeItem> itemtree_NewAlias(RowPainter* painter, std::string_view product, std::string_view version,
                                            std::string_view alias);
std::unique_ptr<TreeItem> itemtree_NewTag(RowPainter* painter, std::string_view text);
std::unique_ptr<TreeItem> itemtree_NewDocVers(RowPainter* painter, std::string_view product,
                                              std::string_view version, std::string_view document,
                                              std::string_view number);
std::unique_ptr<TreeItem> itemtree_NewBranchSpacer(RowPainter* painter);

void itemtree_FreeList(std::unique_ptr<TreeItem> list);
// Frees the chosen lists in every item of the list and, recursively, of
// the children; 1 when anything was freed.
int itemtree_FreeSubLists(TreeItem* list, int aliases, int docvers, int tags);
void itemtree_SetStateAll(TreeItem* list, std::uint32_t mask, int on);
void itemtree_OffsetAll(TreeItem* list, int dx, int dy);
void itemtree_MeasureAll(TreeItem* list);
// The full walk with a visitor.
void itemtree_FullWalk(TreeItem* list, const std::function<void(TreeItem&)>& visit);

TreeItem* itemtree_FindByName(TreeItem* list, std::string_view text);
TreeItem* itemtree_FindKind(TreeItem* list, int mask);
TreeItem* itemtree_FindKindByName(TreeItem* list, std::string_view text, int mask);
TreeItem* itemtree_FindSiblingByName(TreeItem* list, std::string_view text);
TreeItem* itemtree_Contains(TreeItem* list, const TreeItem* item);
TreeItem* itemtree_FindCurrent(TreeItem* list);
int itemtree_MaxAdvance(TreeItem* list, int n);
// A run of documents (or of other items) at the head of the list: its
// length and widest advance, and the first item after it (none at the end).
TreeItem* itemtree_DocumentColumn(TreeItem* list, int& count, int& widest);
// The last item (going back from the end) whose box holds the point, its
// own box tested before its lists.
TreeItem* itemtree_FindItemAt(TreeItem* list, int x, int y);
TreeItem* itemtree_ItemAtViewPoint(int x, int y, TreeItem* list, const ScrollRecord& scroll);
int itemtree_HitMarkAtViewPoint(TreeItem* item, int x, int y, const ScrollRecord& scroll);

void itemtree_ViewToTree(const ScrollRecord& scroll, int x, int y, int& tree_x, int& tree_y);
void itemtree_TreeToView(const ScrollRecord& scroll, int x, int y, int& view_x, int& view_y);
void itemtree_ScrollReset(ScrollRecord& scroll);
void itemtree_ScrollBy(ScrollRecord& scroll, float dx, float dy);
int itemtree_IsFullyVisible(const TreeItem* item, const ScrollRecord& scroll, int width, int height);

// Painting: the items whose boxes meet the clip (tree coordinates), and
// the connection lines of items marked first-in-column to their parents.
// With a column index (item_columns.h), a run it knows is painted from the
// columns that meet the clip only.
void itemtree_Repaint(TreeItem* list, const ScrollRecord& scroll, CanvasView* canvas, const Rect& clip,
                      const ColumnIndex* columns = nullptr);
// Clears the rectangle (view coordinates) to the background, clipped, and
// repaints what meets it.
void itemtree_PaintRect(TreeItem* list, const ScrollRecord& scroll, CanvasView* canvas, const Rect& rect,
                        const ColumnIndex* columns = nullptr);
void itemtree_RepaintItem(TreeItem* item, CanvasView* canvas, const ScrollRecord& scroll, int width, int height);
// Scrolls the rectangle's contents by dx, dy and paints the uncovered strip.
void itemtree_ScrollWindow(TreeItem* list, const ScrollRecord& scroll, CanvasView* canvas, const Rect& rect, int dx,
                           int dy, const ColumnIndex* columns = nullptr);

// Inserts the item into the sibling list in case-insensitive order of the
// line names (slot 5). flag 0: after the first item; flag 1: after the
// first item only when its line is "w", else from the start.
void itemtree_InsertByLine(std::unique_ptr<TreeItem>& head, int flag, std::unique_ptr<TreeItem> item);

// The view font: "Arial" at size (at least 7), or the stock font; its
// average character width and line height.
std::unique_ptr<ToolkitFont> itemtree_MakeFont(ToolkitView* view, int system_font, int size, int& char_width,
                                               int& char_height);

// Texts of items.
void item_DocumentIdentity(const TreeItem* item, std::string& out);
TreeItem* item_TopAncestor(TreeItem* item);
TreeItem* item_NearestLabelled(TreeItem* item);
void item_PathName(TreeItem* item, std::string& out);
int item_IsSelectable(const TreeItem* item);
int item_Exists(TreeItem* item);
void identity_SplitProductVersion(std::string_view text, std::string& product, std::string& version);
void identity_FormatProductVersion(std::string_view product, std::string_view version, std::string& out);
