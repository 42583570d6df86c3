// "SysTabControl32": a row of tabs over a display area whose pages the
// parent shows.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/common_controls.h"
#include "platform/core/dc_guards.h"
#include "platform/controls/control_base.h"
#include "platform/core/input.h"
#include "platform/controls/menu_data.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"

namespace pw::detail {

namespace {

// Draws a row of text tabs above an empty display area and answers the tab messages sent to the
// window. TabProc fetches the window's TabState for each message and either reads it, changes it
// and invalidates the window, or hands it to Paint. Layout works out the tab rectangles afresh
// from font and texts for painting, hit testing and TCM_GETITEMRECT, so the three agree on where a
// tab lies. Clicks and arrow keys go through Select, which asks the parent first, while
// TCM_SETCURSEL sets the selection directly. RegisterTabClass has to run before such a window can
// be created.
constexpr int kBorder = 2;
// Added on both sides of the label, so a tab is its text width plus 24.
constexpr int kTabPadding = 12;

struct Tab {
  std::u16string text;
  LPARAM param = 0;
};

struct TabState {
  std::vector<Tab> tabs;
  // Index into tabs, or -1 for none. Inserting and deleting tabs must adjust it, as it is a
  // position and not tied to a Tab.
  int selected = -1;
  // The tab under the pointer, or -1; it changes only in windows with TCS_HOTTRACK.
  int hot = -1;
  bool focused = false;
};

int RowHeight(HWND hwnd) {
  TEXTMETRICW tm = ControlMetrics(hwnd);
  // Three pixels above and below the text, but at least 18: a text height of 13 gives 19, one of
  // 10 gives 18 and not 16.
  return std::max(static_cast<int>(tm.tmHeight) + 6, 18);
}

// The tabs' rectangles, left to right in one row; the selected one stands
// out by kBorder on every side but the bottom.
std::vector<RECT> Layout(HWND hwnd, const TabState& st) {
  WindowDC dc(hwnd);
  // The control's font must be selected before measuring, or the widths would not match the text
  // Paint draws.
  Selection font(dc, ControlFont(hwnd));
  int height = RowHeight(hwnd);
  std::vector<RECT> out;
  // Tabs touch without a gap. With labels 30 and 40 wide the first spans 2 to 56 and the second 56
  // to 120. The selected tab gets its plain rectangle here too; Paint enlarges its own copy.
  int x = kBorder;
  for (const Tab& t : st.tabs) {
    std::u16string shown = ShownText(t.text);
    SIZE e{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &e);
    int w = static_cast<int>(e.cx) + 2 * kTabPadding;
    out.push_back(RECT{x, kBorder, x + w, kBorder + height});
    x += w;
  }
  return out;
}

// The first row below the tabs, equal to the bottom of the rectangles Layout returns.
int DisplayTop(HWND hwnd) { return kBorder + RowHeight(hwnd); }

void Paint(HWND hwnd, const TabState& st) {
  PaintScope dc(hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  HWND parent = GetParent(hwnd);
  // The strip beside and above the tabs takes the parent's class brush so that it blends in; with
  // no parent or no brush it falls back to the button face colour.
  HBRUSH back = parent != nullptr ? reinterpret_cast<HBRUSH>(GetClassLongPtrW(parent, GCLP_HBRBACKGROUND)) : nullptr;
  FillRect(dc, &c, back != nullptr ? back : GetSysColorBrush(COLOR_BTNFACE));
  int top = DisplayTop(hwnd);
  RECT display{0, top, c.right, c.bottom};
  FillRect(dc, &display, GetSysColorBrush(COLOR_BTNFACE));
  // The edge goes down before the tabs, because the selected tab has to cover a piece of it.
  DrawEdge3d(dc, display, false);
  Selection font(dc, ControlFont(hwnd));
  std::vector<RECT> layout = Layout(hwnd, st);
  for (size_t i = 0; i < layout.size(); ++i) {
    RECT r = layout[i];
    bool selected = static_cast<int>(i) == st.selected;
    if (selected) {
      // It stands out and joins the display area below it.
      r.left -= kBorder;
      r.right += kBorder;
      r.top -= kBorder;
      // One row further down hides the display area's top edge under this tab. With a row height
      // of 22, a tab {56, 2, 110, 24} becomes {54, 0, 112, 25} and covers row 24, where the
      // display area starts.
      r.bottom += 1;
    }
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    // One-pixel strips: light on the top and left, shadow on the right. The bottom gets none, so
    // the tab stays open towards the display area.
    RECT lit{r.left, r.top, r.right - 1, r.top + 1};
    RECT left{r.left, r.top, r.left + 1, r.bottom};
    RECT right{r.right - 1, r.top, r.right, r.bottom};
    FillRect(dc, &lit, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &left, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
    FillRect(dc, &right, GetSysColorBrush(COLOR_BTNSHADOW));
    SetTextColor(dc, GetSysColor(static_cast<int>(i) == st.hot && !selected ? COLOR_HIGHLIGHT : COLOR_BTNTEXT));
    DrawLabel(dc, st.tabs[i].text, r, true);
    if (selected && st.focused) {
      RECT focus = r;
      InflateRect(&focus, -3, -3);
      FrameRect(dc, &focus, GetSysColorBrush(COLOR_BTNSHADOW));
    }
  }
}

// Asks the parent, then moves the selection: false when the parent kept
// it or the control did not survive.
bool Select(HWND hwnd, int index) {
  auto st = ControlState<TabState>(hwnd);
  // An index out of range is turned away here, so the arrow keys may pass selected - 1 or + 1
  // unchecked and stop at both ends.
  if (!st || index == st->selected || index < 0 || index >= static_cast<int>(st->tabs.size())) return false;
  HWND parent = GetParent(hwnd);
  NMHDR nm;
  nm.hwndFrom = hwnd;
  nm.idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(hwnd));
  nm.code = TCN_SELCHANGING;
  // Any result but 0 from the parent vetoes the change, and the selection is still the old one
  // while it decides.
  if (parent != nullptr && Send(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm)) != 0) return false;
  // The parent's handler may have destroyed the control, so this is asked again after each
  // notification.
  if (!IsWindow(hwnd)) return false;
  // Set between the two notifications: a parent that sends TCM_GETCURSEL sees the old tab during
  // TCN_SELCHANGING and the new one during TCN_SELCHANGE.
  st->selected = index;
  InvalidateRect(hwnd, nullptr, TRUE);
  nm.code = TCN_SELCHANGE;
  if (parent != nullptr) Send(parent, WM_NOTIFY, nm.idFrom, reinterpret_cast<LPARAM>(&nm));
  return IsWindow(hwnd) != FALSE;
}

int TabAt(HWND hwnd, const TabState& st, POINT p) {
  std::vector<RECT> layout = Layout(hwnd, st);
  // PtInRect leaves out the right and bottom edges, so an x shared by two neighbours belongs to
  // the right-hand one.
  for (size_t i = 0; i < layout.size(); ++i)
    if (PtInRect(&layout[i], p)) return static_cast<int>(i);
  return -1;
}

LRESULT TabProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto st = ControlState<TabState>(hwnd);
  if (!st) return DefWindowProcW(hwnd, msg, w, l);
  switch (msg) {
    // Inside a dialog the arrow keys would otherwise move the focus to another control and never
    // reach WM_KEYDOWN here.
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    // Reports the background as erased, since Paint fills the whole client area itself.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, *st); return 0;
    case WM_SETFONT:
    case WM_GETFONT: return ControlFontMessage(hwnd, msg, w, l);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      st->focused = msg == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_LBUTTONDOWN: {
      int at = TabAt(hwnd, *st, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      if (at < 0) return 0;
      // Select also returns false for a veto or a click on the selected tab, and those still take
      // the focus; only a destroyed window ends here.
      if (!Select(hwnd, at) && !IsWindow(hwnd)) return 0;
      SetFocus(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (!(GetWindowLongW(hwnd, GWL_STYLE) & TCS_HOTTRACK)) return 0;
      int at = TabAt(hwnd, *st, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
      // Repaints when the pointer enters another tab, not on each move within one.
      if (at != st->hot) {
        st->hot = at;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (w == VK_LEFT || w == VK_RIGHT) Select(hwnd, st->selected + (w == VK_RIGHT ? 1 : -1));
      return 0;
    case TCM_GETITEMCOUNT: return static_cast<LRESULT>(st->tabs.size());
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(l);
      if (item == nullptr) return -1;
      // An index past the end appends: 9 with one tab present becomes 1.
      auto at = std::min(static_cast<size_t>(w), st->tabs.size());
      Tab t;
      if ((item->mask & TCIF_TEXT) && item->pszText != nullptr) t.text = item->pszText;
      if (item->mask & TCIF_PARAM) t.param = item->lParam;
      st->tabs.insert(st->tabs.begin() + static_cast<std::ptrdiff_t>(at), std::move(t));
      // With nothing selected, tab 0 becomes the selection. Otherwise a tab put at or before the
      // selected one pushes it right, so the index moves along with it.
      if (st->selected < 0) st->selected = 0;
      else if (static_cast<int>(at) <= st->selected) ++st->selected;
      InvalidateRect(hwnd, nullptr, TRUE);
      return static_cast<LRESULT>(at);
    }
    case TCM_SETITEMW:
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(l);
      if (item == nullptr || w >= st->tabs.size()) return FALSE;
      Tab& t = st->tabs[w];
      if (msg == TCM_SETITEMW) {
        if ((item->mask & TCIF_TEXT) && item->pszText != nullptr) t.text = item->pszText;
        if (item->mask & TCIF_PARAM) t.param = item->lParam;
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
      }
      if ((item->mask & TCIF_TEXT) && item->pszText != nullptr && item->cchTextMax > 0) {
        // Leaves room for the terminator: a cchTextMax of 4 copies at most three characters, then
        // the zero.
        size_t n = std::min(t.text.size(), static_cast<size_t>(item->cchTextMax - 1));
        std::copy_n(t.text.begin(), n, item->pszText);
        item->pszText[n] = 0;
      }
      if (item->mask & TCIF_PARAM) item->lParam = t.param;
      return TRUE;
    }
    case TCM_DELETEITEM: {
      if (w >= st->tabs.size()) return FALSE;
      st->tabs.erase(st->tabs.begin() + static_cast<std::ptrdiff_t>(w));
      // The selection stays on its tab; the selected tab gone, none is.
      if (static_cast<int>(w) == st->selected) st->selected = -1;
      else if (static_cast<int>(w) < st->selected) --st->selected;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case TCM_DELETEALLITEMS:
      st->tabs.clear();
      st->selected = -1;
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    case TCM_GETCURSEL: return st->selected;
    case TCM_SETCURSEL: {
      int before = st->selected;
      // An index out of range changes nothing. A valid one returns the previous selection, and the
      // parent is not notified.
      if (static_cast<int>(w) < 0 || w >= st->tabs.size()) return -1;
      st->selected = static_cast<int>(w);
      InvalidateRect(hwnd, nullptr, TRUE);
      return before;
    }
    case TCM_GETITEMRECT: {
      std::vector<RECT> layout = Layout(hwnd, *st);
      if (w >= layout.size() || l == 0) return FALSE;
      *reinterpret_cast<RECT*>(l) = layout[w];
      return TRUE;
    }
    case TCM_ADJUSTRECT: {
      // FALSE: the window rectangle given becomes its display area; TRUE:
      // the display area given becomes the window rectangle it needs.
      auto* r = reinterpret_cast<RECT*>(l);
      if (r == nullptr) return 0;
      // The display area's top plus its border. With a row height of 22 this is 26, so {0, 0, 300,
      // 200} becomes {2, 26, 298, 198}, and the opposite sign turns it back exactly.
      int top = DisplayTop(hwnd) + kBorder;
      int sign = w ? -1 : 1;
      r->left += sign * kBorder;
      r->right -= sign * kBorder;
      r->top += sign * top;
      r->bottom -= sign * kBorder;
      return 0;
    }
    default: return DefWindowProcW(hwnd, msg, w, l);
  }
}

}  // namespace

void RegisterTabClass() {
  WNDCLASSEXW wc;
  // CS_GLOBALCLASS lets every module in the process create the control, whichever one registered
  // it.
  wc.style = CS_GLOBALCLASS | CS_DBLCLKS;
  wc.lpfnWndProc = TabProc;
  wc.lpszClassName = u"SysTabControl32";
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  RegisterClassExW(&wc);
}

}  // namespace pw::detail
