// Menu tracking: the popup windows and the modal loop a person drives
// with keys and the mouse while a menu is open.
#include <algorithm>
#include <cstdio>
#include <cwctype>
#include <string>

#include "platform/core/answers.h"
#include "platform/core/dc_guards.h"
#include "platform/controls/control_base.h"
#include "platform/core/headless.h"
#include "platform/core/input.h"
#include "platform/controls/menu_data.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"

namespace pw::detail {

namespace {

// PopupLayout and PopupSize both count with these heights. They must agree, or the window would
// not fit its rows; painting and pointer hits take their rows from PopupLayout.
constexpr int kItemHeight = 18;
constexpr int kSeparatorHeight = 8;
constexpr char16_t kPopupClass[] = u"#32768";

// One of these belongs to each popup window and is reached through ControlState. `hot` indexes the
// menu's items with separators counted, and is -1 while nothing is highlighted. The tracker reads
// the highlight from here and keeps no copy.
struct PopupState {
  HMENU menu = nullptr;
  int hot = -1;
};

HFONT MenuFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

// This decides what can be chosen or opened, not what can be highlighted: the arrow keys and the
// pointer may rest on a greyed item, which then ignores Enter and a click.
bool Selectable(const MenuItem& it) { return !(it.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

// Item rectangles in the popup's client coordinates.
std::vector<RECT> PopupLayout(const MenuRecord& m, int width) {
  std::vector<RECT> out;
  // Rows begin below a margin of 2. A command, a separator and a command take y 2 to 20, 20 to 28
  // and 28 to 46.
  int y = 2;
  for (const MenuItem& it : m.items) {
    int h = (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
    out.push_back(RECT{2, y, width - 2, y + h});
    y += h;
  }
  return out;
}

SIZE PopupSize(const MenuRecord& m) {
  // The size is needed before the popup window exists, so the text is measured in a memory DC with
  // the font that PaintPopup uses.
  MemoryDC dc(nullptr);
  Selection font(dc, MenuFont());
  int width = 80;
  int height = 4;
  for (const MenuItem& it : m.items) {
    std::u16string shown = ShownText(it.text);
    // The accelerator after the tab is measured as part of one line with a space between, although
    // PaintPopup draws it apart at the right edge.
    std::replace(shown.begin(), shown.end(), u'\t', u' ');
    SIZE s{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &s);
    // The extra 48 covers the 18 pixels left of the text, where the check mark goes, and the room
    // for the accelerator's gap and the arrow. A text 60 wide gives 108; short texts stay at the
    // minimum of 80.
    width = std::max(width, static_cast<int>(s.cx) + 48);
    height += (it.flags & MF_SEPARATOR) ? kSeparatorHeight : kItemHeight;
  }
  // The height began at 4 for the margins above and below the rows. A command, a separator and a
  // command come to 4 + 18 + 8 + 18 = 48, and 50 with the last 2.
  return SIZE{width + 2, height + 2};
}

void PaintPopup(HWND hwnd) {
  PaintScope dc(hwnd);
  auto st = ControlState<PopupState>(hwnd);
  MenuRecord* m = FindMenu(st->menu);
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_MENU));
  // A handler may destroy the menu while its popup is still up. The window then paints just its
  // background and frame.
  if (m != nullptr) {
    Selection font(dc, MenuFont());
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    std::vector<RECT> layout = PopupLayout(*m, client.right);
    for (size_t i = 0; i < layout.size(); ++i) {
      const MenuItem& it = m->items[i];
      RECT r = layout[i];
      if (it.flags & MF_SEPARATOR) {
        RECT line{r.left + 2, r.top + 3, r.right - 2, r.top + 4};
        FillRect(dc, &line, GetSysColorBrush(COLOR_BTNSHADOW));
        continue;
      }
      bool hot = static_cast<int>(i) == st->hot;
      if (hot) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
      COLORREF color = GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : Selectable(it) ? COLOR_MENUTEXT : COLOR_GRAYTEXT);
      SetTextColor(dc, color);
      // The check mark, the underline and the submenu arrow share the text's colour, so they
      // follow it when the item is highlighted or greyed. The brush is made for each item and
      // deleted at the end of its turn.
      HBRUSH ink = CreateSolidBrush(color);
      int y = r.top + (kItemHeight - tm.tmHeight) / 2;
      if (it.flags & MF_CHECKED) {
        RECT mark{r.left + 6, r.top + 6, r.left + 12, r.top + 12};
        FillRect(dc, &mark, ink);
      }
      int underline = -1;
      std::u16string shown = ShownText(it.text, &underline);
      std::u16string accel;
      size_t tab = shown.find(u'\t');
      // "Close\tAlt+F4" is split into the label "Close" and the accelerator "Alt+F4". The
      // underline was found in the whole text, so it is drawn below only if it falls within the
      // shortened label.
      if (tab != std::u16string::npos) {
        accel = shown.substr(tab + 1);
        shown.resize(tab);
      }
      int x = r.left + 18;
      ExtTextOutW(dc, x, y, ETO_CLIPPED, &r, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
      if (underline >= 0 && underline < static_cast<int>(shown.size())) {
        SIZE before{};
        SIZE one{};
        GetTextExtentPoint32W(dc, shown.c_str(), underline, &before);
        GetTextExtentPoint32W(dc, shown.c_str() + underline, 1, &one);
        RECT line{x + before.cx, y + tm.tmAscent + 1, x + before.cx + one.cx, y + tm.tmAscent + 2};
        FillRect(dc, &line, ink);
      }
      if (!accel.empty()) {
        SIZE s{};
        GetTextExtentPoint32W(dc, accel.c_str(), static_cast<int>(accel.size()), &s);
        ExtTextOutW(dc, r.right - 8 - s.cx, y, ETO_CLIPPED, &r, accel.c_str(), static_cast<UINT>(accel.size()), nullptr);
      }
      if (it.flags & MF_POPUP) {
        POINT arrow[3] = {{r.right - 10, r.top + 5}, {r.right - 6, r.top + 9}, {r.right - 10, r.top + 13}};
        // The selection ends with this block, so the brush is out of the DC before DeleteBrush
        // gets it.
        Selection brush(dc, ink);
        Polygon(dc, arrow, 3);
      }
      DeleteBrush(ink);
    }
  }
  RECT frame = client;
  FrameRect(dc, &frame, GetSysColorBrush(COLOR_BTNSHADOW));
}

LRESULT PopupProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT: PaintPopup(hwnd); return 0;
    // Answering 1 skips the default erase; PaintPopup fills the whole client area itself, so
    // erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE: the owner stays active
    default: return DefWindowProcW(hwnd, msg, w, l);
  }
}

// One run of tracking: the bar (if it started there) and the open popups,
// each submenu in a popup of its own beside the item that opened it.
class Tracker {
 public:
  // A null `bar` means a lone popup. Esc then cancels at once where it would step back to the bar,
  // Left and Right have no neighbours to go to, and the bar is neither painted nor searched for
  // clicks.
  Tracker(HWND owner, HMENU bar) : owner_(owner), bar_(bar) {}

  // Opens the popup of bar item `index` (or a lone popup) below/at pt.
  // announced: the caller sent its WM_INITMENUPOPUP already.
  bool Open(HMENU menu, POINT at, int barIndex, bool selectFirst, bool announced = false) {
    // Only one chain of popups is open at a time, so the old one goes first. A lone popup comes
    // with barIndex -1, which is sent as position 0 in WM_INITMENUPOPUP.
    Close();
    barHot_ = barIndex;
    bool opened = OpenLevel(menu, at, std::max(barIndex, 0), selectFirst, nullptr, announced);
    RepaintBar();
    return opened;
  }

  void Close() { CloseFrom(0); }

  // Closes the popups from level `depth` on.
  void CloseFrom(size_t depth) {
    while (levels_.size() > depth) {
      HWND popup = levels_.back().popup;
      // The level leaves the list before its window is destroyed, so code run by the destruction
      // never meets a dead popup in levels_. The deepest popup goes first.
      levels_.pop_back();
      if (popup != nullptr && IsWindow(popup)) DestroyWindow(popup);
    }
  }

  // Opens the popup of bar item `index` under it.
  bool OpenBarItem(int index, bool selectFirst) {
    MenuRecord* bar = FindMenu(bar_);
    std::vector<RECT> layout = BarLayout(owner_);
    if (bar == nullptr || index < 0 || index >= static_cast<int>(layout.size())) return false;
    const MenuItem& it = bar->items[static_cast<size_t>(index)];
    if (!(it.flags & MF_POPUP)) {
      // A command on the bar itself is chosen at once.
      Close();
      // A disabled command closes the open popups but chooses nothing, so tracking goes on with
      // the bar. The true answer says only that the index was valid.
      if (Selectable(it)) Choose(it.id);
      return true;
    }
    RECT r = layout[static_cast<size_t>(index)];
    Window* w = Find(owner_);
    if (w == nullptr) return false;
    // BarLayout answers window coordinates while popups are placed on the screen. With the window
    // at (100, 200) and an item whose left is 4 and bottom 42, the popup opens at (104, 242).
    POINT origin = WindowOriginOnScreen(*w);
    return Open(it.popup, POINT{origin.x + r.left, origin.y + r.bottom}, index, selectFirst);
  }

  // The submenu of the deepest popup's hot item, beside it (on its left
  // when the screen ends on the right).
  void OpenSubmenu(bool selectFirst) {
    if (levels_.empty()) return;
    size_t depth = levels_.size() - 1;
    const MenuItem* it = HotItem(depth);
    if (it == nullptr || !(it->flags & MF_POPUP) || !Selectable(*it)) return;
    // The handle is copied first because OpenLevel sends WM_INITMENUPOPUP, and a handler that
    // edits the parent menu may leave `it` pointing at nothing.
    HMENU sub = it->popup;
    RECT parent;
    GetWindowRect(levels_[depth].popup, &parent);
    RECT client;
    GetClientRect(levels_[depth].popup, &client);
    RECT item = PopupLayout(*FindMenu(levels_[depth].menu), client.right)[static_cast<size_t>(Hot(depth))];
    // The submenu overlaps its parent by 3 pixels. Taking 2 from the item's top makes up for the
    // margin above the first row, so that row stands level with the item that opened it.
    OpenLevel(sub, POINT{parent.right - 3, parent.top + item.top - 2}, Hot(depth), selectFirst, &parent);
  }

  int Hot(size_t depth) const {
    auto st = ControlState<PopupState>(levels_[depth].popup);
    return st ? st->hot : -1;
  }

  const MenuItem* HotItem(size_t depth) const {
    MenuRecord* m = FindMenu(levels_[depth].menu);
    int hot = Hot(depth);
    // The program may shorten the menu while its popup is up, so the stored index is checked
    // against the current items. The pointer answered holds only until the menu changes again.
    if (m == nullptr || hot < 0 || hot >= static_cast<int>(m->items.size())) return nullptr;
    return &m->items[static_cast<size_t>(hot)];
  }

  void MoveHot(int step) {
    if (levels_.empty()) return;
    MenuRecord* m = FindMenu(levels_.back().menu);
    if (m == nullptr || m->items.empty()) return;
    int n = static_cast<int>(m->items.size());
    int at = Hot(levels_.size() - 1);
    // At most one full round is made, so a menu of nothing but separators can't loop for ever.
    for (int tries = 0; tries < n; ++tries) {
      // With nothing highlighted, Down starts at the first item and Up at the last. Adding n keeps
      // the sum from going negative: with 5 items, Up from 0 gives (0 - 1 + 5) % 5 = 4.
      at = at < 0 ? (step > 0 ? 0 : n - 1) : (at + step + n) % n;
      if (!(m->items[static_cast<size_t>(at)].flags & MF_SEPARATOR)) break;
    }
    SetHot(levels_.size() - 1, at);
  }

  void SetHot(size_t depth, int index) {
    auto st = ControlState<PopupState>(levels_[depth].popup);
    // Mouse moves within one item arrive here again and again; leaving early when nothing changes
    // avoids a repaint for each of them.
    if (!st || st->hot == index) return;
    st->hot = index;
    InvalidateRect(levels_[depth].popup, nullptr, TRUE);
  }

  // The choice is only noted here. Run sees done_, closes the popups and returns, and the caller
  // delivers the command after that. Cancel sets done_ alone and leaves chosen_ at 0.
  void Choose(UINT_PTR id) {
    chosen_ = id;
    done_ = true;
  }
  void Cancel() { done_ = true; }

  // Enter on the deepest popup's hot item, or a click released on one: a
  // command is chosen, a submenu opens.
  void ChooseHot() {
    if (levels_.empty()) return;
    const MenuItem* it = HotItem(levels_.size() - 1);
    if (it == nullptr || !Selectable(*it)) return;
    if (it->flags & MF_POPUP) OpenSubmenu(true);
    else Choose(it->id);
  }

  // A letter: the deepest popup's item with that mnemonic, else the bar's.
  void Letter(char16_t c) {
    c = c < 0x80 ? static_cast<char16_t>(std::towlower(c)) : c;
    if (!levels_.empty()) {
      MenuRecord* m = FindMenu(levels_.back().menu);
      if (m == nullptr) return;
      for (size_t i = 0; i < m->items.size(); ++i) {
        // A disabled item is passed over, so a later enabled one with the same mnemonic can still
        // answer.
        if (Mnemonic(m->items[i].text) == c && Selectable(m->items[i])) {
          SetHot(levels_.size() - 1, static_cast<int>(i));
          ChooseHot();
          return;
        }
      }
      // While a popup is open, a letter it does not know is dropped; the bar's mnemonics count
      // only when no popup is open.
      return;
    }
    int index = BarItemFor(c);
    if (index >= 0) OpenBarItem(index, true);
  }

  int BarItemFor(char16_t c) const {
    MenuRecord* bar = FindMenu(bar_);
    if (bar == nullptr) return -1;
    for (size_t i = 0; i < bar->items.size(); ++i)
      if (Mnemonic(bar->items[i].text) == c) return static_cast<int>(i);
    return -1;
  }

  void Key(WPARAM vk) {
    MenuRecord* bar = FindMenu(bar_);
    int barCount = bar != nullptr ? static_cast<int>(bar->items.size()) : 0;
    switch (vk) {
      case VK_ESCAPE:
        // Esc goes back one step at a time: from a submenu to its parent, from a bar's popup to
        // the bar alone, and from the bar alone or a lone popup out of tracking.
        if (levels_.size() > 1) {
          CloseFrom(levels_.size() - 1);
        } else if (!levels_.empty() && bar_ != nullptr) {
          Close();
          RepaintBar();
        } else {
          Cancel();
        }
        return;
      case VK_MENU:
      case VK_F10: Cancel(); return;
      case VK_UP:
      case VK_DOWN:
        if (!levels_.empty()) MoveHot(vk == VK_DOWN ? 1 : -1);
        else if (barHot_ >= 0) OpenBarItem(barHot_, true);
        return;
      case VK_LEFT:
        // In a submenu, Left closes just that level. In the first popup it moves to the neighbour
        // on the bar.
        if (levels_.size() > 1) {
          CloseFrom(levels_.size() - 1);
          return;
        }
        MoveOnBar(-1, barCount);
        return;
      case VK_RIGHT:
        if (!levels_.empty()) {
          const MenuItem* it = HotItem(levels_.size() - 1);
          if (it != nullptr && (it->flags & MF_POPUP) && Selectable(*it)) {
            OpenSubmenu(true);
            return;
          }
        }
        // Without a submenu to enter, Right goes to the next bar item, even from inside a nested
        // popup. For a lone popup barCount is 0 and MoveOnBar does nothing.
        MoveOnBar(1, barCount);
        return;
      case VK_RETURN:
        if (!levels_.empty()) ChooseHot();
        else if (barHot_ >= 0) OpenBarItem(barHot_, true);
        return;
      default: return;
    }
  }

  void MoveOnBar(int step, int barCount) {
    if (barCount <= 0) return;
    // The selection wraps at both ends: with 4 items, Left from 0 gives (0 - 1 + 4) % 4 = 3.
    int next = ((barHot_ < 0 ? 0 : barHot_) + step + barCount) % barCount;
    if (!levels_.empty()) {
      OpenBarItem(next, true);
    } else {
      barHot_ = next;
      RepaintBar();
    }
  }

  // The deepest open popup under a screen point and its item there (-1:
  // none); false when no popup is there.
  bool PopupAt(POINT screen, size_t* depth, int* item) const {
    // The deepest popup is tried first because a submenu lies over the edge of its parent, and the
    // one on top must get the point. The test-then-decrement form lets the unsigned index stop at
    // 0.
    for (size_t k = levels_.size(); k-- > 0;) {
      RECT wr;
      GetWindowRect(levels_[k].popup, &wr);
      if (!PtInRect(&wr, screen)) continue;
      *depth = k;
      *item = -1;
      POINT p = screen;
      ScreenToClient(levels_[k].popup, &p);
      MenuRecord* m = FindMenu(levels_[k].menu);
      RECT client;
      GetClientRect(levels_[k].popup, &client);
      std::vector<RECT> layout = PopupLayout(*m, client.right);
      for (size_t i = 0; i < layout.size(); ++i)
        if (PtInRect(&layout[i], p) && !(m->items[i].flags & MF_SEPARATOR)) *item = static_cast<int>(i);
      // A point on the frame, the margin or a separator still counts as inside, with item -1.
      // Otherwise Mouse would take a press there for one outside the menu and cancel.
      return true;
    }
    return false;
  }

  // The pointer on item `item` of level `depth`: deeper popups of other
  // items close, a submenu item opens its submenu.
  void PointAt(size_t depth, int item) {
    if (item < 0) return;
    SetHot(depth, item);
    if (levels_.size() > depth + 1) {
      const MenuItem* it = HotItem(depth);
      // The submenu of this very item is already open, so it stays as it is, along with what is
      // open below it. Reopening it at each mouse move would flicker and send WM_INITMENUPOPUP
      // again.
      if (it != nullptr && (it->flags & MF_POPUP) && levels_[depth + 1].menu == it->popup) return;
      CloseFrom(depth + 1);
    }
    // This level is now the deepest. OpenSubmenu does nothing for a plain or disabled item, and
    // nothing is highlighted in the new popup because the pointer has not reached it.
    if (depth + 1 == levels_.size()) OpenSubmenu(false);
  }

  // A press or release at a screen point.
  void Mouse(UINT msg, POINT screen) {
    size_t depth = 0;
    int item = -1;
    if (PopupAt(screen, &depth, &item)) {
      PointAt(depth, item);
      // Only a release chooses. If PointAt has just opened a submenu for the item, this level is
      // no longer the deepest and the release ends there; without that test it would act on the
      // submenu's popup.
      if (msg == WM_LBUTTONUP && item >= 0 && depth + 1 == levels_.size()) ChooseHot();
      return;
    }
    if (bar_ != nullptr) {
      Window* w = Find(owner_);
      if (w == nullptr) return Cancel();
      POINT origin = WindowOriginOnScreen(*w);
      std::vector<RECT> layout = BarLayout(owner_);
      for (size_t i = 0; i < layout.size(); ++i) {
        RECT r = layout[i];
        OffsetRect(&r, origin.x, origin.y);
        if (PtInRect(&r, screen)) {
          if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) {
            // A press on the bar item whose popup is open ends tracking, and a press on another
            // item switches to that one. A release on the bar does nothing, so the click that
            // opened a popup leaves it open.
            if (static_cast<int>(i) == barHot_ && !levels_.empty()) {
              Cancel();
            } else {
              OpenBarItem(static_cast<int>(i), false);
            }
          }
          return;
        }
      }
    }
    // A release outside is ignored: the button that started the menu may come up anywhere, and
    // must not close it.
    if (msg == WM_LBUTTONDOWN || msg == WM_RBUTTONDOWN) Cancel();
  }

  void Hover(POINT screen) {
    size_t depth = 0;
    int item = -1;
    if (PopupAt(screen, &depth, &item)) PointAt(depth, item);
  }

  void RepaintBar() {
    if (bar_ == nullptr || !IsWindow(owner_)) return;
    // The bar is painted at once, not invalidated, because the highlight lives only in this
    // tracker and is passed in as an argument.
    PaintMenuBar(owner_, WindowDC::Whole(owner_), barHot_);
  }

  // The modal loop: until a choice, a cancel, or the owner's end.
  void Run() {
    while (!done_ && IsWindow(owner_)) {
      MSG m;
      // Messages for all windows of the thread are taken here. Keys and mouse input handled below
      // are not dispatched, so the owner never sees them while the menu is up.
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
        if (WaitForInput(kForever) == WaitResult::kFailed) break;
        continue;
      }
      if (m.message == WM_QUIT) {
        // The quit message was taken off the queue, so it is posted again for the outer loop,
        // which would otherwise never learn that the program should end.
        PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      POINT screen = m.pt;
      switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
          Key(m.wParam);
          // A letter, digit or punctuation key still tracking becomes the
          // character its mnemonic is looked up by.
          if (!done_ && ((m.wParam >= '0' && m.wParam <= '9') || (m.wParam >= 'A' && m.wParam <= 'Z') ||
                         m.wParam >= 0xBA))
            TranslateMessage(&m);
          continue;
        case WM_CHAR:
        case WM_SYSCHAR:
          // Control characters and the space are not mnemonics; this drops what Enter, Esc or Tab
          // would bring.
          if (m.wParam > u' ') Letter(static_cast<char16_t>(m.wParam));
          continue;
        case WM_KEYUP:
        case WM_SYSKEYUP:
        case WM_DEADCHAR: continue;
        case WM_MOUSEMOVE:
        case WM_NCMOUSEMOVE: Hover(screen); continue;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_NCLBUTTONDOWN:
        case WM_NCRBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_NCLBUTTONDBLCLK:
          // Client and frame presses are treated alike, because the decision rests on the screen
          // point alone. A double click counts as another press, so quick clicks on the bar are
          // not lost.
          Mouse(m.message == WM_RBUTTONDOWN || m.message == WM_NCRBUTTONDOWN ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, screen);
          continue;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_NCLBUTTONUP:
        case WM_NCRBUTTONUP: Mouse(WM_LBUTTONUP, screen); continue;
        default: break;
      }
      // Everything else, such as painting and timers, is dispatched as usual, so the program's
      // windows stay alive behind the menu.
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
    // The popups are gone and the bar's highlight is reset before the caller acts on the choice.
    // The repaint is skipped if the owner was destroyed meanwhile.
    Close();
    barHot_ = -1;
    if (IsWindow(owner_) && bar_ != nullptr) DrawMenuBar(owner_);
  }

  bool Chosen(UINT_PTR* id) const {
    *id = chosen_;
    return chosen_ != 0;
  }
  int barHot_ = -1;

 private:
  struct Level {
    HMENU menu = nullptr;
    HWND popup = nullptr;
  };

  // A popup of `menu` at `at` (WM_INITMENUPOPUP first, with the item's
  // position in its parent); beside `parent` when it opens from one.
  bool OpenLevel(HMENU menu, POINT at, int indexInParent, bool selectFirst, const RECT* parent,
                 bool announced = false) {
    // The handler may fill or change the menu, destroy it or destroy the owner. So the owner and
    // the record are looked up after the message, and the size is measured only then.
    if (!announced) Send(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(indexInParent, 0));
    if (!IsWindow(owner_)) return false;
    MenuRecord* m = FindMenu(menu);
    if (m == nullptr) return false;
    SIZE size = PopupSize(*m);
    SIZE screen = GetBackend().ScreenSize();
    // On a screen 1024 wide, a submenu 200 wide at x 900 would end at 1100. With the parent's left
    // at 700 it opens at 700 - 200 + 3 = 503 instead, with the same overlap of 3 on the other
    // side.
    if (parent != nullptr && at.x + size.cx > screen.cx) at.x = parent->left - size.cx + 3;
    // The inner max keeps the upper bound from falling below 0, which std::clamp requires. A popup
    // larger than the screen starts at 0 and runs off the far edge.
    at.x = std::clamp<LONG>(at.x, 0, std::max<LONG>(0, screen.cx - size.cx));
    at.y = std::clamp<LONG>(at.y, 0, std::max<LONG>(0, screen.cy - size.cy));
    HWND popup = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, u"", WS_POPUP | WS_BORDER, at.x, at.y,
                                 size.cx, size.cy, owner_, nullptr, nullptr, nullptr);
    auto st = ControlState<PopupState>(popup);
    if (!st) return false;
    st->menu = menu;
    // The level must be in the list before MoveHot, which works on the last one. The highlight is
    // then set before the popup first shows, and SW_SHOWNA shows it without taking activation from
    // the owner.
    levels_.push_back(Level{menu, popup});
    if (selectFirst) MoveHot(1);
    ShowWindow(popup, SW_SHOWNA);
    return true;
  }

  HWND owner_;
  HMENU bar_;
  std::vector<Level> levels_;
  bool done_ = false;
  UINT_PTR chosen_ = 0;
};

// The menu's commands in order, for the question a popup becomes headless.
std::u16string ItemList(const MenuRecord& m) {
  std::u16string list;
  for (const MenuItem& it : m.items) {
    // Separators are left out and the rest joined, as in "Open | Save". A submenu appears by its
    // own text; its items are not listed, though HoldsCommand accepts their commands.
    if (it.flags & MF_SEPARATOR) continue;
    if (!list.empty()) list += u" | ";
    list += ShownText(it.text);
  }
  return list;
}

bool HoldsCommand(HMENU menu, UINT_PTR id) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr) return false;
  for (const MenuItem& it : m->items) {
    // Popups are searched to any depth. A disabled command does not count, so answering with one
    // is treated like answering with a command the menu lacks.
    if ((it.flags & MF_POPUP) ? HoldsCommand(it.popup, id) : (it.id == id && Selectable(it))) return true;
  }
  return false;
}

}  // namespace

// The class must be registered before a popup can open, since OpenLevel creates its windows by
// this name.
void RegisterMenuClass() {
  WNDCLASSEXW wc;
  wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = PopupProc;
  wc.lpszClassName = kPopupClass;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  RegisterClassExW(&wc);
}

void DeliverCommand(HWND owner, UINT_PTR command, bool system) {
  // Command 0 stands for a cancelled menu, so callers can pass on the tracking result without
  // testing it. The owner may have gone while the menu was up.
  if (command == 0 || !IsWindow(owner)) return;
  if (system) Send(owner, WM_SYSCOMMAND, command, 0);
  else Send(owner, WM_COMMAND, MAKEWPARAM(static_cast<int>(command), 0), 0);
}

void TrackMenuBar(HWND hwnd, int openFirst) {
  HMENU bar = GetMenu(hwnd);
  if (bar == nullptr) return;
  Send(hwnd, WM_ENTERMENULOOP, FALSE, 0);
  // Each message runs the program's handlers, which may destroy the window, so it is tested again
  // before every further step.
  if (IsWindow(hwnd)) Send(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  if (!IsWindow(hwnd)) return;
  Tracker t(hwnd, bar);
  // If the item is a command and not a popup, it is chosen right here, and Run finds tracking
  // already done and only tidies up.
  if (openFirst >= 0) t.OpenBarItem(openFirst, true);
  else {
    t.barHot_ = 0;
    t.RepaintBar();
  }
  t.Run();
  // The end of the menu loop is announced before the command goes out, so the command's handler
  // finds the menu fully closed.
  if (IsWindow(hwnd)) Send(hwnd, WM_EXITMENULOOP, FALSE, 0);
  UINT_PTR id = 0;
  if (t.Chosen(&id)) DeliverCommand(hwnd, id, false);
}

UINT_PTR TrackPopup(HMENU menu, int x, int y, HWND owner) {
  Send(owner, WM_ENTERMENULOOP, TRUE, 0);
  if (!IsWindow(owner)) return 0;
  Tracker t(owner, nullptr);
  if (!t.Open(menu, POINT{x, y}, -1, false, true)) return 0;
  t.Run();
  if (IsWindow(owner)) Send(owner, WM_EXITMENULOOP, TRUE, 0);
  UINT_PTR id = 0;
  t.Chosen(&id);
  return id;
}

void TrackSystemMenu(HWND hwnd) {
  HMENU menu = GetSystemMenu(hwnd, FALSE);
  Window* w = Find(hwnd);
  if (menu == nullptr || w == nullptr) return;
  // Under the caption's left end, where the window's icon would be.
  POINT origin = WindowOriginOnScreen(*w);
  FrameParts f = FrameOf(*w);
  // Under a window manager's frame: at the top of what the layer shows.
  POINT at = f.managed ? POINT{f.insets.left, f.insets.top - (f.menuBar.bottom - f.menuBar.top)}
                       : POINT{f.caption.left, f.caption.bottom};
  // A window without a caption gets the menu at the top left corner inside its frame. All three
  // places are in window coordinates; the window's screen origin is added in the call below.
  if (!f.managed && IsRectEmpty(&f.caption)) at = POINT{f.insets.left, f.insets.top};
  // TRUE in the high word marks the window's system menu. TrackPopup counts on this message having
  // been sent and does not repeat it for the menu itself.
  Send(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, TRUE));
  if (!IsWindow(hwnd) || FindMenu(menu) == nullptr) return;
  UINT_PTR id = TrackPopup(menu, origin.x + at.x, origin.y + at.y, hwnd);
  DeliverCommand(hwnd, id, true);
}

// A key on a window whose top-level window has a bar: F10 selects the
// bar, Alt+letter opens a popup by its mnemonic.
int BarIndexForLetter(HWND top, char16_t c) {
  // GetMenu answers null for a child window, so a caller that passes one gets -1, the same as for
  // a window without a bar or a letter no item has.
  MenuRecord* bar = FindMenu(GetMenu(top));
  if (bar == nullptr) return -1;
  c = c < 0x80 ? static_cast<char16_t>(std::towlower(c)) : c;
  for (size_t i = 0; i < bar->items.size(); ++i)
    if (Mnemonic(bar->items[i].text) == c) return static_cast<int>(i);
  return -1;
}

}  // namespace pw::detail

namespace pw {

using namespace detail;

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  MenuRecord* m = FindMenu(menu);
  if (m == nullptr || !IsWindow(owner)) return FALSE;
  Send(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
  // The handler may have destroyed the menu, so `m` is not used from here on and the record is
  // looked up again. Items added by the handler are thereby part of the question and the popup.
  if (!IsWindow(owner) || FindMenu(menu) == nullptr) return FALSE;
  UINT_PTR id = 0;
  if (!BoxesShowAsWindows()) {
    Question q;
    q.kind = AnswerKind::kPopupMenu;
    q.title = u"popup menu";
    q.text = ItemList(*FindMenu(menu));
    q.defaultCode = 0;
    Answer a = Ask(q);
    id = static_cast<UINT_PTR>(a.code);
    // An answer of 0 is a plain cancel and passes without a report. Another command must be in the
    // menu and enabled, or it is reported and turned into a cancel.
    if (id != 0 && !HoldsCommand(menu, id)) {
      std::string why =
          "popup menu answered with command " + std::to_string(id) + ", which it does not offer: " + ToUtf8(q.text);
      if (GetHeadless() != nullptr) GetHeadless()->ReportFailure(why);
      else std::fprintf(stderr, "%s\n", why.c_str());
      id = 0;
    }
  } else {
    id = TrackPopup(menu, x, y, owner);
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(id);
  DeliverCommand(owner, id, false);
  // The result comes from `id` alone, so it still tells whether something was chosen when the
  // command's handler has destroyed the owner.
  return id != 0 ? TRUE : FALSE;
}

}  // namespace pw
