// "listbox": a single-selection list of rows, drawn by itself or, with
// LBS_OWNERDRAWFIXED, by its parent, with its own scroll bars.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/control_base.h"
#include "platform/core/dc_guards.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/controls/scrollbar.h"

namespace pw::detail {

namespace {

// Keeps the rows of a list in per-window state and turns window messages into changes of its
// selection, caret and scroll position. ListBoxProc is the entry. User input goes through
// SelectByUser, which can notify the parent, while LB_SETCURSEL calls Select directly and stays
// silent. Inserting, deleting or clearing rows ends in UpdateScrollBars, which brings the first
// shown row back into range, and then in an invalidation, so painting comes later. Owner-drawn
// rows differ: RedrawRow hands a changed row to the parent at once, and that parent may destroy
// the list while it handles the message.
struct Row {
  // Empty in an owner-drawn list without LBS_HASSTRINGS, where Insert puts the added value in data
  // instead.
  std::u16string text;
  UINT_PTR data = 0;
};

struct ListState {
  std::vector<Row> rows;
  // -1 means no selection. As this is an index, Insert and LB_DELETESTRING shift it so that it
  // stays on the same row.
  int selected = -1;
  // Keeps its place when the selection is cleared, so it can differ from selected.
  int caret = 0;  // the row with the focus mark
  // Index of the first shown row. UpdateScrollBars holds it between 0 and the row count less the
  // rows that fit.
  int top = 0;
  // 0 until WM_CREATE sets it from the font or the parent's answer, which is why divisions by it
  // use at least 1.
  int rowHeight = 0;
  int extent = 0;  // horizontal extent, pixels
  int xScroll = 0;
  bool focused = false;
  bool wantH = false;  // created with WS_HSCROLL: the bar shows when the extent needs it
  bool wantV = false;
  // True from the button press until release or loss of capture; mouse moves select rows only in
  // that time.
  bool tracking = false;
};

DWORD StyleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)); }
bool OwnerDrawn(HWND hwnd) { return (StyleOf(hwnd) & LBS_OWNERDRAWFIXED) != 0; }

int ClientHeight(HWND hwnd) {
  RECT r;
  GetClientRect(hwnd, &r);
  return r.bottom;
}

// Counts whole rows only, and at least one, so that paging moves even in a tiny window. A height
// of 100 with rows of 16 gives 6; the 4 pixels left over show part of a seventh row.
int VisibleRows(HWND hwnd, const ListState& st) { return std::max(1, ClientHeight(hwnd) / std::max(1, st.rowHeight)); }

// Shows or hides the bars the content needs and sets their ranges.
void UpdateScrollBars(HWND hwnd, ListState& st) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  if (st.wantV) {
    // Decide with the rows that fit when the bar is not there, then again.
    bool need = static_cast<int>(st.rows.size()) > VisibleRows(hwnd, st);
    ShowScrollBar(hwnd, SB_VERT, need);
  }
  if (st.wantH) {
    RECT r;
    GetClientRect(hwnd, &r);
    ShowScrollBar(hwnd, SB_HORZ, st.extent > r.right);
    GetClientRect(hwnd, &r);
    SCROLLINFO h;
    h.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    h.nMin = 0;
    // The range ends at the last pixel, not at the extent. With an extent of 300 and a client
    // width of 200, nMax is 299, the page is 200, and the furthest scroll position is 100, the
    // same limit as the clamp below.
    h.nMax = std::max(0, st.extent - 1);
    h.nPage = static_cast<UINT>(std::max(0L, static_cast<long>(r.right)));
    st.xScroll = std::clamp(st.xScroll, 0, std::max(0, st.extent - static_cast<int>(r.right)));
    h.nPos = st.xScroll;
    SetScrollInfo(hwnd, SB_HORZ, &h, TRUE);
  }
  // Counted only now, because a horizontal bar shown or hidden above changes the client height.
  int visible = VisibleRows(hwnd, st);
  // Callers may store a top that is out of range and rely on this clamp. With 20 rows of which 6
  // fit, the largest top is 14; with fewer rows than fit it is 0.
  st.top = std::clamp(st.top, 0, std::max(0, static_cast<int>(st.rows.size()) - visible));
  if (st.wantV) {
    SCROLLINFO v;
    v.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    v.nMin = 0;
    v.nMax = std::max(0, static_cast<int>(st.rows.size()) - 1);
    v.nPage = static_cast<UINT>(visible);
    v.nPos = st.top;
    SetScrollInfo(hwnd, SB_VERT, &v, TRUE);
  }
}

// Gives client coordinates without checking that the row is in view; a row above top gets a
// negative y. With top 3 and rows of 16, row 5 spans 32 to 48. The width covers the whole extent,
// so a highlight still reaches the right edge after scrolling sideways.
RECT RowRect(HWND hwnd, const ListState& st, int index) {
  RECT r;
  GetClientRect(hwnd, &r);
  int y = (index - st.top) * st.rowHeight;
  return RECT{-st.xScroll, y, std::max(static_cast<int>(r.right), st.extent) - st.xScroll, y + st.rowHeight};
}

UINT RowState(const ListState& st, int index, HWND hwnd) {
  UINT state = 0;
  if (index == st.selected) state |= ODS_SELECTED;
  if (st.focused && index == st.caret) state |= ODS_FOCUS;
  if (!IsWindowEnabled(hwnd)) state |= ODS_DISABLED;
  return state;
}

// Asks the parent to draw a row; false when the list did not survive it.
bool DrawThroughParent(HWND hwnd, HDC dc, const ListState& st, int index, UINT action) {
  DRAWITEMSTRUCT di;
  di.CtlType = ODT_LISTBOX;
  di.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
  // Index -1 stands for an empty list: the parent gets an item ID of all ones, the rectangle of
  // the first row and no data.
  di.itemID = index < 0 ? static_cast<UINT>(-1) : static_cast<UINT>(index);
  di.itemAction = action;
  di.itemState = RowState(st, index, hwnd);
  di.hwndItem = hwnd;
  di.hDC = dc;
  di.rcItem = RowRect(hwnd, st, std::max(index, 0));
  // The upper bound matters too, since the parent may delete rows from its drawing handler while
  // Paint is still looping.
  di.itemData = index >= 0 && index < static_cast<int>(st.rows.size()) ? st.rows[static_cast<size_t>(index)].data : 0;
  HWND parent = GetParent(hwnd);
  if (parent != nullptr) Send(parent, WM_DRAWITEM, static_cast<WPARAM>(di.CtlID), reinterpret_cast<LPARAM>(&di));
  return IsWindow(hwnd) != FALSE;
}

// Needs a valid index, which it does not check. The fill comes first and the focus frame last, so
// that neither the background nor the text covers the frame.
void DrawOwnRow(HWND hwnd, HDC dc, const ListState& st, int index, HBRUSH back) {
  RECT r = RowRect(hwnd, st, index);
  bool selected = index == st.selected;
  FillRect(dc, &r, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : back);
  const Row& row = st.rows[static_cast<size_t>(index)];
  // An unselected row sets the colour already in place, so that both cases yield an old colour to
  // restore; without the restore, the highlight colour would carry over to the next rows.
  COLORREF old = SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetTextColor(dc));
  SetBkMode(dc, TRANSPARENT);
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  ExtTextOutW(dc, r.left + 2, r.top, ETO_CLIPPED, &r, row.text.c_str(), static_cast<UINT>(row.text.size()), nullptr);
  SetTextColor(dc, old);
  if (st.focused && index == st.caret) FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
}

void Paint(HWND hwnd) {
  PaintScope dc(hwnd);
  Selection font(dc, ControlFont(hwnd));
  HBRUSH back = ControlBrush(hwnd, dc, WM_CTLCOLORLISTBOX, COLOR_WINDOW);
  // Looked up after the font and brush calls, so that this test also covers a list that is gone by
  // then.
  auto st = ControlState<ListState>(hwnd);
  if (!st) return;
  RECT client;
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, back);
  // One more than the whole rows, for the partly visible row at the bottom. With top 3, 6 rows
  // fitting and 20 in all, rows 3 to 9 are drawn.
  int last = std::min(static_cast<int>(st->rows.size()), st->top + VisibleRows(hwnd, *st) + 1);
  for (int i = st->top; i < last; ++i) {
    if (OwnerDrawn(hwnd)) {
      if (!DrawThroughParent(hwnd, dc, *st, i, ODA_DRAWENTIRE)) return;
    } else {
      DrawOwnRow(hwnd, dc, *st, i, back);
    }
  }
  // With no row to carry the focus mark, the parent is asked to show it on item -1.
  if (st->rows.empty() && st->focused && OwnerDrawn(hwnd)) DrawThroughParent(hwnd, dc, *st, -1, ODA_FOCUS);
}

// Redraws one row now with the action the change calls for.
void RedrawRow(HWND hwnd, int index, UINT action) {
  auto st = ControlState<ListState>(hwnd);
  if (!st || index < 0 || index >= static_cast<int>(st->rows.size())) return;
  // The row at top plus the visible count is let through because part of it may show.
  if (index < st->top || index > st->top + VisibleRows(hwnd, *st) || !IsWindowVisible(hwnd)) return;
  if (!OwnerDrawn(hwnd)) {
    RECT r = RowRect(hwnd, *st, index);
    InvalidateRect(hwnd, &r, TRUE);
    return;
  }
  WindowDC dc(hwnd);
  Selection font(dc, ControlFont(hwnd));
  DrawThroughParent(hwnd, dc, *st, index, action);
}

// Scrolls by the least that brings the row fully into view. With top 3 and 6 rows fitting, row 10
// moves top to 5, while row 4 changes nothing.
void EnsureVisible(HWND hwnd, ListState& st, int index) {
  int visible = VisibleRows(hwnd, st);
  int top = st.top;
  if (index < top) top = index;
  if (index >= top + visible) top = index - visible + 1;
  if (top != st.top) {
    st.top = top;
    UpdateScrollBars(hwnd, st);
    InvalidateRect(hwnd, nullptr, TRUE);
  }
}

// Moves the selection (and the focus mark) to index; true when it moved.
bool Select(HWND hwnd, int index) {
  auto st = ControlState<ListState>(hwnd);
  if (!st) return false;
  int count = static_cast<int>(st->rows.size());
  // Too large an index means the last row; in an empty list that becomes -1, no selection.
  if (index >= count) index = count - 1;
  int old = st->selected;
  int oldCaret = st->caret;
  st->selected = index;
  if (index >= 0) st->caret = index;
  // Comes before the test for an unchanged selection, so choosing the same row again still scrolls
  // it into view.
  if (index >= 0) EnsureVisible(hwnd, *st, index);
  if (old == index) return false;
  // The new selection and caret are already stored, so each redraw shows the row's new state.
  // RedrawRow looks the state up itself and does nothing once the list is gone.
  if (oldCaret != st->caret && st->focused) RedrawRow(hwnd, oldCaret, ODA_FOCUS);
  if (old >= 0) RedrawRow(hwnd, old, ODA_SELECT);
  if (index >= 0) RedrawRow(hwnd, index, ODA_SELECT);
  return true;
}

void SelectByUser(HWND hwnd, int index) {
  // Select returns false for the row already selected, so dragging within one row sends no
  // repeated notification.
  if (Select(hwnd, index) && (StyleOf(hwnd) & LBS_NOTIFY)) Notify(hwnd, LBN_SELCHANGE);
}

int RowAt(const ListState& st, LPARAM l) {
  int y = GET_Y_LPARAM(l);
  // Above the client area this gives the row before top, so that a drag upwards scrolls one row
  // for each mouse move.
  if (y < 0) return st.top > 0 ? st.top - 1 : 0;
  int index = st.top + y / std::max(1, st.rowHeight);
  // In an empty list this would give -1, so the callers test the count first.
  return std::min(index, static_cast<int>(st.rows.size()) - 1);
}

void Scroll(HWND hwnd, ListState& st, int bar, WORD code, int thumb) {
  if (bar == SB_VERT) {
    int visible = VisibleRows(hwnd, st);
    int top = st.top;
    switch (code) {
      case SB_LINEUP: --top; break;
      case SB_LINEDOWN: ++top; break;
      case SB_PAGEUP: top -= visible; break;
      case SB_PAGEDOWN: top += visible; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: top = thumb; break;
      case SB_TOP: top = 0; break;
      // Deliberately past the end; UpdateScrollBars pulls it back to the last full page.
      case SB_BOTTOM: top = static_cast<int>(st.rows.size()); break;
      default: return;
    }
    st.top = top;
  } else {
    RECT r;
    GetClientRect(hwnd, &r);
    int x = st.xScroll;
    switch (code) {
      case SB_LINELEFT: x -= 8; break;
      case SB_LINERIGHT: x += 8; break;
      case SB_PAGELEFT: x -= r.right; break;
      case SB_PAGERIGHT: x += r.right; break;
      case SB_THUMBTRACK:
      case SB_THUMBPOSITION: x = thumb; break;
      case SB_LEFT: x = 0; break;
      case SB_RIGHT: x = st.extent; break;
      default: return;
    }
    st.xScroll = x;
  }
  UpdateScrollBars(hwnd, st);
  InvalidateRect(hwnd, nullptr, TRUE);
}

int Insert(HWND hwnd, ListState& st, int at, LPARAM l) {
  Row row;
  if (!OwnerDrawn(hwnd) || (StyleOf(hwnd) & LBS_HASSTRINGS)) {
    const auto* text = reinterpret_cast<const char16_t*>(l);
    row.text = text != nullptr ? text : u"";
  } else {
    // Without strings, the message parameter is itself the item's data, not a pointer to text.
    row.data = static_cast<UINT_PTR>(l);
  }
  int count = static_cast<int>(st.rows.size());
  if (at < 0 || at > count) at = count;
  if (at == count && (StyleOf(hwnd) & LBS_SORT) && (StyleOf(hwnd) & LBS_HASSTRINGS || !OwnerDrawn(hwnd))) {
    // upper_bound puts a new row after those with equal text and needs the rows to be in order
    // already. The comparison is by UTF-16 code unit, so "B" comes before "a".
    at = static_cast<int>(std::upper_bound(st.rows.begin(), st.rows.end(), row,
                                           [](const Row& a, const Row& b) { return a.text < b.text; }) -
                          st.rows.begin());
  }
  st.rows.insert(st.rows.begin() + at, std::move(row));
  // Keeps the same row selected: with row 2 selected, inserting at 1 makes it row 3. A selection
  // of -1 is below any position and stays.
  if (st.selected >= at) ++st.selected;
  UpdateScrollBars(hwnd, st);
  InvalidateRect(hwnd, nullptr, TRUE);
  return at;
}

}  // namespace

LRESULT ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto st = ControlState<ListState>(hwnd);
  if (!st) return 0;
  // The count when the message arrives; it does not follow changes made while the message is
  // handled.
  int count = static_cast<int>(st->rows.size());
  auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
  switch (msg) {
    case WM_CREATE: {
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      st->wantH = (cs->style & WS_HSCROLL) != 0;
      st->wantV = (cs->style & WS_VSCROLL) != 0;
      TEXTMETRICW tm = ControlMetrics(hwnd);
      st->rowHeight = tm.tmHeight;
      if (cs->style & LBS_OWNERDRAWFIXED) {
        MEASUREITEMSTRUCT mi;
        mi.CtlType = ODT_LISTBOX;
        mi.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        mi.itemHeight = static_cast<UINT>(st->rowHeight);
        RECT r;
        GetClientRect(hwnd, &r);
        mi.itemWidth = static_cast<UINT>(r.right);
        HWND parent = GetParent(hwnd);
        if (parent != nullptr) Send(parent, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
        // The parent may have destroyed the list while answering; -1 makes the creation fail.
        if (!IsWindow(hwnd)) return -1;
        // A height of 0 keeps the font's height.
        if (mi.itemHeight > 0) st->rowHeight = static_cast<int>(mi.itemHeight);
      }
      UpdateScrollBars(hwnd, *st);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    // Paint fills the whole client area itself, so erasing first would only add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_SIZE: UpdateScrollBars(hwnd, *st); return 0;
    case WM_SETFONT:
    case WM_GETFONT: return ControlFontMessage(hwnd, msg, wParam, lParam);
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      // Set before the redraw, because RowState reads it to decide on the focus mark.
      st->focused = msg == WM_SETFOCUS;
      if (OwnerDrawn(hwnd)) RedrawRow(hwnd, st->caret, ODA_FOCUS);
      else InvalidateRect(hwnd, nullptr, TRUE);
      if (StyleOf(hwnd) & LBS_NOTIFY) Notify(hwnd, msg == WM_SETFOCUS ? LBN_SETFOCUS : LBN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
      SetFocus(hwnd);
      // Taking the focus notifies the parent, which may destroy the list before the click is
      // handled.
      if (!IsWindow(hwnd) || count == 0) return 0;
      st->tracking = true;
      SetCapture(hwnd);
      SelectByUser(hwnd, RowAt(*st, lParam));
      return 0;
    case WM_MOUSEMOVE:
      if (st->tracking && count > 0) SelectByUser(hwnd, RowAt(*st, lParam));
      return 0;
    case WM_LBUTTONUP:
      if (st->tracking) {
        // Cleared first, as ReleaseCapture sends WM_CAPTURECHANGED back to this procedure.
        st->tracking = false;
        ReleaseCapture();
      }
      return 0;
    case WM_CAPTURECHANGED: st->tracking = false; return 0;
    case WM_LBUTTONDBLCLK:
      if (count == 0) return 0;
      SelectByUser(hwnd, RowAt(*st, lParam));
      if (IsWindow(hwnd) && (StyleOf(hwnd) & LBS_NOTIFY)) Notify(hwnd, LBN_DBLCLK);
      return 0;
    case WM_KEYDOWN: {
      if (count == 0) return 0;
      int visible = VisibleRows(hwnd, *st);
      int at = st->selected < 0 ? -1 : st->selected;
      switch (wParam) {
        case VK_UP: at = std::max(0, at - 1); break;
        case VK_DOWN: at = std::min(count - 1, at + 1); break;
        // Paging keeps one row of overlap: with 6 rows fitting, Page Up from row 10 goes to 5 and
        // Page Down to 15.
        case VK_PRIOR: at = std::max(0, at - visible + 1); break;
        case VK_NEXT: at = std::min(count - 1, std::max(at, 0) + visible - 1); break;
        case VK_HOME: at = 0; break;
        case VK_END: at = count - 1; break;
        default: return 0;
      }
      SelectByUser(hwnd, at);
      return 0;
    }
    case WM_VSCROLL: Scroll(hwnd, *st, SB_VERT, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam))); return 0;
    case WM_HSCROLL: Scroll(hwnd, *st, SB_HORZ, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam))); return 0;
    case WM_MOUSEWHEEL:
      Scroll(hwnd, *st, SB_VERT, GET_WHEEL_DELTA_WPARAM(wParam) > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      return 0;
    case LB_ADDSTRING: return Insert(hwnd, *st, -1, lParam);
    case LB_INSERTSTRING: return Insert(hwnd, *st, static_cast<int>(wParam), lParam);
    case LB_DELETESTRING:
      if (!valid(wParam)) return LB_ERR;
      st->rows.erase(st->rows.begin() + static_cast<int>(wParam));
      if (st->selected == static_cast<int>(wParam)) st->selected = -1;
      else if (st->selected > static_cast<int>(wParam)) --st->selected;
      // The count still includes the deleted row, so count - 2 is the new last index: 5 rows
      // become 4, ending at 3.
      st->caret = std::clamp(st->caret, 0, std::max(0, count - 2));
      UpdateScrollBars(hwnd, *st);
      InvalidateRect(hwnd, nullptr, TRUE);
      return count - 1;
    case LB_RESETCONTENT:
      st->rows.clear();
      st->selected = -1;
      st->caret = 0;
      st->top = 0;
      UpdateScrollBars(hwnd, *st);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETCOUNT: return count;
    case LB_GETCURSEL: return st->selected;
    case LB_SETCURSEL:
      if (static_cast<int>(wParam) >= count) return LB_ERR;
      Select(hwnd, static_cast<int>(wParam));
      // A negative index clears the selection and yet returns LB_ERR, as the Win32 message does.
      return static_cast<int>(wParam) < 0 ? LB_ERR : static_cast<LRESULT>(wParam);
    case LB_GETTEXT: {
      if (!valid(wParam)) return LB_ERR;
      return CopyRowText(st->rows[wParam].text, lParam);
    }
    case LB_GETTEXTLEN: return valid(wParam) ? static_cast<LRESULT>(st->rows[wParam].text.size()) : LB_ERR;
    case LB_FINDSTRINGEXACT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      if (text == nullptr) return LB_ERR;
      for (int i = 0; i < count; ++i) {
        if (SameNameNoCase(st->rows[static_cast<size_t>(i)].text, text)) return i;
      }
      return LB_ERR;
    }
    case LB_GETITEMDATA: return valid(wParam) ? static_cast<LRESULT>(st->rows[wParam].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!valid(wParam)) return LB_ERR;
      st->rows[wParam].data = static_cast<UINT_PTR>(lParam);
      return TRUE;
    case LB_GETTOPINDEX: return st->top;
    case LB_SETTOPINDEX:
      if (!valid(wParam)) return LB_ERR;
      // Asking for a row near the end may leave top smaller than asked, since the last page stays
      // full.
      st->top = static_cast<int>(wParam);
      UpdateScrollBars(hwnd, *st);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case LB_GETITEMRECT: {
      if (!valid(wParam) || lParam == 0) return LB_ERR;
      *reinterpret_cast<RECT*>(lParam) = RowRect(hwnd, *st, static_cast<int>(wParam));
      return TRUE;
    }
    case LB_GETITEMHEIGHT: return st->rowHeight;
    case LB_GETHORIZONTALEXTENT: return st->extent;
    case LB_SETHORIZONTALEXTENT:
      st->extent = static_cast<int>(wParam);
      UpdateScrollBars(hwnd, *st);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace pw::detail
