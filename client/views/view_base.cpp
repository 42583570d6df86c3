/*
 * Turns keys, clicks and layout changes into new selected bits and scroll offsets on a tree of
 * items, then repaints the canvas. Attach comes first, since it supplies the font, scroll units
 * and painter that later calls rely on; Detach takes the font and the painter's pointers away
 * again. Typed text runs from KeyPressed through TypeChar to Match, which tests each item against
 * the search text, while a drag starts from the item that ItemAt finds. The walks over the tree
 * share CollectWalk, so lists gathered at different times come in the same order and can be
 * compared.
 */
#include "client/views/view_base.h"

#include <algorithm>
#include <functional>

#include "base/text/cstr.h"
#include "base/text/message.h"
#include "client/items/item_tree.h"
#include "client/model/store_model.h"
#include "client/views/item_dump.h"
#include "client/views/view_coordinator.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_fonts.h"

void view_LinkInOrder(std::unique_ptr<TreeItem>& head, std::vector<std::unique_ptr<TreeItem>> items) {
  // Linked from the back: each goes in front of the one after it, so a
  // list of any length is made in one pass.
  for (auto it = items.rbegin(); it != items.rend(); ++it) TreeItem::PushFront(head, std::move(*it));
}

ViewBase::ViewBase() = default;

// Views without a coordinator share one StoreModel, made at the first such call and kept until the
// program ends.
ViewModel& ViewBase::Model() const {
  if (coordinator_ != nullptr) return coordinator_->model();
  static StoreModel store;
  return store;
}

// A virtual call in a destructor stays in this class, so a derived view's override of Detach does
// not run from here.
ViewBase::~ViewBase() { Detach(); }

// Old state is cleared before the canvas and font are checked, so a return of -1 leaves no old
// tree, content size or drag behind. Without a separate graphics canvas, drawing goes to the main
// one.
int ViewBase::Attach(CanvasView* canvas, CanvasView* graphics, ViewCoordinator* coordinator, int step_x,
                     int step_y) {
  canvas_ = canvas;
  graphics_ = graphics != nullptr ? graphics : canvas;
  coordinator_ = coordinator;
  // UpdateScrollBars and CentreOn divide by these steps, so 0 or less becomes 1.
  step_x_ = std::max(1, step_x);
  step_y_ = std::max(1, step_y);
  itemtree_ScrollReset(scroll_);
  itemtree_FreeList(std::move(root_));
  content_width_ = 0;
  content_height_ = 0;
  ReadWindowSize();
  drag_.Reset();
  if (canvas_ == nullptr) return -1;
  int char_width = 0;
  int char_height = 0;
  const int size = coordinator_ != nullptr ? coordinator_->GetFontSize() : 0;
  font_ = itemtree_MakeFont(nullptr, 0, size, char_width, char_height);
  if (font_ == nullptr) return -1;
  char_width_ = char_width;
  line_height_ = char_height;
  // The canvas gets a bare pointer while font_ keeps ownership, so Detach has to take it back
  // before the font is freed.
  tk_SetFont(graphics_, font_.get());
  tk_CreateVScrollBar(canvas_, nullptr);
  tk_CreateHScrollBar(canvas_, nullptr);
  tk_ShowScrollBar(canvas_, 1, 1);
  tk_ShowScrollBar(canvas_, 0, 1);
  int baseline = 0;
  int descent = 0;
  int width = 0;
  int height = 0;
  tk_GetFontMetrics(font_.get(), width, height, baseline, descent);
  painter_.Init(graphics_, font_.get(), char_width_, line_height_, baseline, 0);
  painter_.SetQuestions(coordinator_);
  return 0;
}

// The drag record goes before the tree because its items point into that tree. The font comes off
// the canvas only while it is still this view's, so one set later by other code stays. The painter
// is then given nulls, since its old font pointer would dangle. On a second call font_ is null and
// the canvas font is left alone.
void ViewBase::Detach() {
  painter_.FlushCaches();
  drag_.Reset();
  itemtree_FreeList(std::move(root_));
  if (graphics_ != nullptr && font_ != nullptr && tk_GetFont(graphics_) == font_.get()) tk_SetFont(graphics_, nullptr);
  font_.reset();
  painter_.Init(nullptr, nullptr, char_width_, line_height_, 0, 0);
  painter_.SetQuestions(nullptr);
}

void ViewBase::ReadWindowSize() {
  window_width_ = tk_GetViewWidth(canvas_);
  window_height_ = tk_GetViewHeight(canvas_);
}

void ViewBase::SetContentSize(int width, int height) {
  content_width_ = width;
  content_height_ = height;
  DumpItems(view_name_);
}

void ViewBase::DumpItems(std::string_view view_name) { itemdump_Write(view_name, root_.get(), scroll_, canvas_); }

// The order matters: Layout places the item, ScrollTo turns that place into an offset, and both
// the scroll bars and the paint read the offset. A null item skips the scrolling.
void ViewBase::Relayout(TreeItem* item) {
  Layout();
  if (item != nullptr) ScrollTo(item, 0);
  UpdateScrollBars();
  Repaint(0, 0, 0, 0);
}

void ViewBase::Repaint(int x, int y, int width, int height) {
  if (canvas_ == nullptr) return;
  // Rectangles here include their right and bottom edges, so x 10 with width 5 covers 10 to 14.
  // The minimum of 1 keeps the right edge from falling left of the left edge when the window has
  // no size.
  if (width <= 0 || height <= 0) {
    x = 0;
    y = 0;
    width = std::max(window_width_, 1);
    height = std::max(window_height_, 1);
  }
  itemtree_PaintRect(root_.get(), scroll_, graphics_, Rect{x, y, x + width - 1, y + height - 1}, &columns_);
}

void ViewBase::RepaintItem(TreeItem* item) {
  if (item == nullptr || canvas_ == nullptr) return;
  // A box is painted over what is there; its background comes with it.
  const Rect box = item->WindowOuter(scroll_);
  Repaint(box.left, box.top, box.right - box.left + 1, box.bottom - box.top + 1);
}

void ViewBase::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  itemtree_ScrollBy(scroll_, static_cast<float>(dx), static_cast<float>(dy));
  if (canvas_ != nullptr) {
    // Old pixels can be reused only when the move is shorter than the window on both axes. The
    // contents move against the view, hence the minus signs: a view going 32 right shifts its
    // pixels 32 left.
    if (std::abs(dx) < window_width_ && std::abs(dy) < window_height_) {
      itemtree_ScrollWindow(root_.get(), scroll_, graphics_, Rect{0, 0, window_width_ - 1, window_height_ - 1}, -dx,
                            -dy, &columns_);
    } else {
      Repaint(0, 0, 0, 0);
    }
  }
  UpdateScrollBars();
}

// Counts in scroll units, not pixels. The total also covers the window's present end, so the
// position stays in range when the content has shrunk. With step 32, content 600, window 320 and
// offset 800, the total is 1120, giving 35 units, a page of 10 and position 25.
void ViewBase::UpdateScrollBars() {
  if (canvas_ == nullptr) return;
  const int sx = scroll_Round(scroll_.x);
  const int sy = scroll_Round(scroll_.y);
  const int total_x = std::max({content_width_ + step_x_, window_width_, sx + window_width_});
  const int total_y = std::max({content_height_ + step_y_, window_height_, sy + window_height_});
  tk_SetScrollRange(canvas_->hscroll.get(), total_x / step_x_, std::max(1, window_width_ / step_x_));
  tk_SetScrollRange(canvas_->vscroll.get(), total_y / step_y_, std::max(1, window_height_ / step_y_));
  tk_SetScrollPosition(canvas_->hscroll.get(), sx / step_x_);
  tk_SetScrollPosition(canvas_->vscroll.get(), sy / step_y_);
}

// Only the offset is set; the caller still has to update the scroll bars and repaint. For centre
// 500, window 400, content 600 and step 32, the offset starts at 300, is capped at 600 - 400 + 50
// = 250, and rounds down to 224. The floor of 0 comes after the cap, because content smaller than
// the window can make the cap negative.
void ViewBase::CentreOn(TreeItem* item) {
  if (item == nullptr) return;
  const Rect& box = item->geometry().Outer();
  auto axis = [](int centre, int window, int content, int step) {
    int offset = centre - window / 2;
    offset = std::min(offset, content - window + std::min(window / 4, 50));
    offset = std::max(offset, 0);
    return offset / step * step;
  };
  const int x = axis((box.left + box.right) / 2, window_width_, content_width_, step_x_);
  const int y = axis((box.top + box.bottom) / 2, window_height_, content_height_, step_y_);
  scroll_.x = static_cast<float>(x);
  scroll_.y = static_cast<float>(y);
}

// While pattern_closed_ is 0, a "*" at the end of search_ was added by the code; once it is 1, the
// text stands exactly as typed.
void ViewBase::ClearSearch() {
  search_.clear();
  pattern_closed_ = 0;
}

void ViewBase::BusyCursor(int on) {
  if (canvas_ != nullptr) tk_SetCursor(canvas_, on != 0 ? TK_CURSOR_WAIT : TK_CURSOR_NORMAL);
}

// The links of an item are read after visit returns, so visit may change its state but must not
// free it or relink the list. For A with child B and sibling C the order is A, B, C.
void ViewBase::CollectWalk(TreeItem* list, const std::function<void(TreeItem&)>& visit) {
  // An explicit stack: trees of many thousand items must not recurse along
  // their siblings.
  std::vector<TreeItem*> pending;
  if (list != nullptr) pending.push_back(list);
  while (!pending.empty()) {
    TreeItem* item = pending.back();
    pending.pop_back();
    visit(*item);
    // Pushed in reverse order of the visit: siblings after everything below.
    if (item->next() != nullptr) pending.push_back(item->next());
    if (item->tags() == nullptr) {
      if (item->docvers() != nullptr) pending.push_back(item->docvers());
      else if (item->aliases() != nullptr) pending.push_back(item->aliases());
    }
    if (item->children() != nullptr) pending.push_back(item->children());
  }
}

// Changes bits only; painting and telling are left to the caller, which can use the result to see
// whether either is needed.
int ViewBase::DeselectAll() {
  int any = 0;
  CollectWalk(root_.get(), [&](TreeItem& item) {
    if (item.Has(ITEM_SELECTED)) any = 1;
    item.state &= ~ITEM_SELECTED;
  });
  return any;
}

void ViewBase::CollectSelected(int mask, std::vector<TreeItem*>& out) const {
  out.clear();
  CollectWalk(root_.get(), [&](TreeItem& item) {
    if (item.IsKind(mask) && item.Has(ITEM_SELECTED)) out.push_back(&item);
  });
}

// Reads the drag record rather than the selected bits, so it still gives the dragged items if the
// selection changes meanwhile.
void ViewBase::CollectDragged(int mask, std::vector<TreeItem*>& out) const {
  out.clear();
  for (TreeItem* item : drag_.items)
    if (item->IsKind(mask)) out.push_back(item);
}

int ViewBase::CountSelected(int mask) const {
  int count = 0;
  CollectWalk(root_.get(), [&](TreeItem& item) {
    if (item.IsKind(mask) && item.Has(ITEM_SELECTED)) ++count;
  });
  return count;
}

TreeItem* ViewBase::ItemAt(int x, int y) const { return itemtree_ItemAtViewPoint(x, y, root_.get(), scroll_); }

void ViewBase::SelectOnly(TreeItem* item) {
  ClearSearch();
  DeselectAll();
  // The bit is set after DeselectAll, which would otherwise clear it again.
  if (item_IsSelectable(item)) item->state |= ITEM_SELECTED;
  Repaint(0, 0, 0, 0);
  NotifySelection();
}

void ViewBase::ToggleItem(TreeItem* item) {
  if (!item_IsSelectable(item)) return;
  item->state ^= ITEM_SELECTED;
  RepaintItem(item);
  NotifySelection();
}

void ViewBase::EndMatching() {
  const int any = DeselectAll();
  ClearSearch();
  ShowMessage("");
  Repaint(0, 0, 0, 0);
  NotifyIfChanged(any);
}

// When the coordinator disallows keyboard matching, the key is dropped entirely, including for
// commands and scrolling.
void ViewBase::KeyPressed(int code) {
  if (coordinator_ != nullptr && coordinator_->KeyboardMatchingAllowed() == 0) return;
  if (code >= 32 && code <= 255) {
    TypeChar(code);
    return;
  }
  if (code == TK_KEY_BACKSPACE) {
    if (search_.empty()) return;
    std::vector<TreeItem*> before;
    // Taken before the text changes, so that Match can tell which items lost their mark.
    CollectSelected(kMatchKinds, before);
    // The automatic "*" is not the user's: it goes first, then the last
    // character typed.
    if (!pattern_closed_ && search_.back() == '*') search_.pop_back();
    if (!search_.empty()) search_.pop_back();
    if (search_.empty()) {
      EndMatching();
      return;
    }
    // The pattern is open again whatever closed it: an open "ab*" becomes "a*", and "ab" closed by
    // a space also becomes "a*". A "*" typed by the user counts as one character, so that "ab*"
    // goes back to an open "ab*".
    pattern_closed_ = 0;
    search_ += '*';
    // Match ends this busy state, so no return may come between the two.
    if (coordinator_ != nullptr) coordinator_->BeginBusy();
    Match(before);
    return;
  }
  if (code == TK_KEY_RETURN) {
    EndMatching();
    return;
  }
  // The view's own commands come first and can claim an arrow key before it scrolls.
  if (KeyCommand(code) != 0) return;
  int dx = 0;
  int dy = 0;
  if (code == TK_KEY_LEFT && scroll_Round(scroll_.x) > 0) dx = -step_x_;
  if (code == TK_KEY_RIGHT && scroll_Round(scroll_.x) + window_width_ < content_width_) dx = step_x_;
  if (code == TK_KEY_UP && scroll_Round(scroll_.y) > 0) dy = -step_y_;
  if (code == TK_KEY_DOWN && scroll_Round(scroll_.y) + window_height_ < content_height_) dy = step_y_;
  if (dx != 0 || dy != 0) ScrollBy(dx, dy);
}

// Typing a then b gives "a*" and then "ab*", which match by prefix. A space then closes it to
// "ab", after which c gives "abc" with no star. A leading space is ignored, and a key that finds
// the text already too long ends the matching and is itself dropped.
void ViewBase::TypeChar(int c) {
  if (c == ' ' && search_.empty()) return;
  std::vector<TreeItem*> before;
  CollectSelected(kMatchKinds, before);
  // A new search starts from nothing selected; Match repaints what was.
  if (search_.empty()) {
    for (TreeItem* item : before) item->state &= ~ITEM_SELECTED;
  } else if (search_.size() > kMaxSearch) {
    EndMatching();
    return;
  }
  if (coordinator_ != nullptr) coordinator_->BeginBusy();
  if (!search_.empty() && !pattern_closed_) search_.pop_back();
  if (c == ' ') {
    pattern_closed_ = 1;
  } else {
    search_ += static_cast<char>(c);
    if (!pattern_closed_) {
      if (c == '*') pattern_closed_ = 1;
      else search_ += '*';
    }
  }
  Match(before);
}

// Only the copy is put in upper case, so the message shows the text as typed.
void ViewBase::Match(const std::vector<TreeItem*>& selected_before) {
  ShowMessage(msg_Format("Matching: %s", search_));
  std::string pattern = search_;
  cstr_ToUpper(pattern);
  // The selection changes first and is painted once: the boxes whose mark
  // changed, as one rectangle of the window, however many items matched.
  const Rect window{0, 0, window_width_ - 1, window_height_ - 1};
  // Right less than left marks this as empty until the first box arrives. Boxes are clipped to the
  // window first, so items scrolled out of sight do not enlarge it.
  Rect damage{0, 0, -1, -1};
  auto damaged = [&](const TreeItem& item) {
    Rect shown;
    rect_Intersect(item.WindowOuter(scroll_), window, shown);
    if (rect_IsEmpty(shown)) return;
    if (rect_IsEmpty(damage)) {
      damage = shown;
      return;
    }
    damage = Rect{std::min(damage.left, shown.left), std::min(damage.top, shown.top),
                  std::max(damage.right, shown.right), std::max(damage.bottom, shown.bottom)};
  };
  for (TreeItem* item : selected_before)
    if (!item->Has(ITEM_SELECTED)) damaged(*item);
  std::vector<TreeItem*> gathered;
  CollectWalk(root_.get(), [&](TreeItem& item) {
    if (item.MatchesPattern(pattern) == 1 && item_IsSelectable(&item)) {
      gathered.push_back(&item);
      if (!item.Has(ITEM_SELECTED)) {
        item.state |= ITEM_SELECTED;
        damaged(item);
      }
    } else if (item.Has(ITEM_SELECTED)) {
      item.state &= ~ITEM_SELECTED;
      damaged(item);
    }
  });
  // Scrolling moves everything, so the whole window is painted; otherwise the damaged rectangle is
  // enough.
  if (!gathered.empty() && itemtree_IsFullyVisible(gathered.front(), scroll_, window_width_, window_height_) == 0) {
    ScrollTo(gathered.front(), 1);
    UpdateScrollBars();
    Repaint(0, 0, 0, 0);
  } else if (!rect_IsEmpty(damage)) {
    Repaint(damage.left, damage.top, damage.right - damage.left + 1, damage.bottom - damage.top + 1);
  }
  ShowMessage(msg_Format("Matching: %s  %d found", search_, static_cast<int>(gathered.size())));
  if (coordinator_ != nullptr) coordinator_->EndBusy();
  // Told when the selection is another one, also when as many items are
  // selected as before: a match that moves from one item to another
  // changes what the script and the version view must show.
  std::vector<TreeItem*> after;
  CollectSelected(kMatchKinds, after);
  NotifyIfChanged(after != selected_before ? 1 : 0);
}

// A press on an unselected item starts nothing. The items are gathered before ValidateDrag so that
// an override can judge them; the default answers 0, so a view without an override never starts a
// drag.
int ViewBase::BeginDrag(int x, int y) {
  drag_.Reset();
  TreeItem* item = ItemAt(x, y);
  if (item == nullptr || !item->Has(ITEM_SELECTED)) return 0;
  CollectWalk(root_.get(), [&](TreeItem& each) {
    if (each.Has(ITEM_SELECTED)) drag_.items.push_back(&each);
  });
  if (ValidateDrag() == 0) {
    drag_.Reset();
    return 0;
  }
  drag_.dragging = true;
  drag_.own = true;
  drag_.x = x;
  drag_.y = y;
  // The record holds bare pointers into the tree, so a refresh that rebuilt it during the drag
  // would leave them dangling.
  Hold(true);
  if (coordinator_ != nullptr) coordinator_->SetDragging(1);
  return 1;
}
