// "combobox": a box showing the chosen row, whose list opens as a popup
// below it. While the list is open the box holds the mouse capture, so a
// click anywhere comes to it: on a row it chooses, elsewhere it cancels.
//
// Callers size a combo as field plus dropped list, as they always have: the
// window itself keeps only the field's height, and the height it was given
// bounds the list that drops below it. The scroll-bar styles belong to that
// list, so the box drops them from its own window.
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/controls/control_base.h"
#include "platform/core/dc_guards.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"

namespace pw::detail {

namespace {

// Runs a combo box as a state machine around one ComboState per window. ComboBoxProc turns
// messages into calls: Open makes the popup and takes the capture, MoveSelection changes the
// chosen row, and Close tears the popup down. The popup keeps no rows of its own; PaintList reads
// them from the box's state through a window handle stored on the popup. With CBS_DROPDOWN an edit
// child holds the text, and EditSubclass offers its keys to Key first. Notifications run the
// parent's code, which may destroy the box, so callers test the result or fetch the state again
// before going on.
constexpr int kButtonWidth = 16;
constexpr int kMaxVisibleRows = 8;
constexpr char16_t kListClass[] = u"ComboLBox";

// Each row pairs its text with the value CB_SETITEMDATA stores. An index of -1 in selected or hot
// means no row. A non-null list is the test for "open" throughout, so it must be cleared as soon
// as the popup goes.
struct ComboState {
  std::vector<std::pair<std::u16string, UINT_PTR>> rows;
  int selected = -1;
  int hot = -1;          // the row under the pointer or the keys while open
  int selectedAtOpen = -1;
  HWND list = nullptr;   // the popup while open
  HWND edit = nullptr;   // CBS_DROPDOWN's field
  WNDPROC editProc = nullptr;
  bool extendedUi = false;
  bool focused = false;
  // Set while ShowSelection writes the edit's text, so that the EN_CHANGE this causes is not
  // reported to the parent as typing.
  bool settingEdit = false;
  bool fitting = false;       // the box is setting its own height
  bool fieldHeightSet = false;  // CB_SETITEMHEIGHT chose the field's height
  int rowHeight = 15;
  int fieldHeight = 15;  // the text room of the closed box (CB_GETITEMHEIGHT -1)
  int dropHeight = 0;    // the height the caller gave: field and dropped list
};

// The low two style bits hold the kind as a number, not as separate flags: CBS_SIMPLE is 1,
// CBS_DROPDOWN 2 and CBS_DROPDOWNLIST 3. Compare the result with ==, since testing single bits
// would confuse 3 with 1 or 2.
DWORD Kind(HWND hwnd) { return static_cast<DWORD>(GetWindowLongW(hwnd, GWL_STYLE)) & 3; }

// Brings the screen in line with st.selected, which the caller has already set. It sends no
// notification itself; with no row selected the edit is emptied.
void ShowSelection(HWND hwnd, ComboState& st) {
  if (st.edit != nullptr) {
    st.settingEdit = true;
    SetWindowTextW(st.edit, st.selected >= 0 ? st.rows[static_cast<size_t>(st.selected)].first.c_str() : u"");
    st.settingEdit = false;
  }
  InvalidateRect(hwnd, nullptr, TRUE);
  if (st.list != nullptr) InvalidateRect(st.list, nullptr, TRUE);
}

// The room above and below the text in the closed box: its sunken edge and
// a pixel of air on each side.
constexpr int kFieldInset = 2;

// The window height of the closed box.
int FieldWindowHeight(HWND hwnd, const ComboState& st) {
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  // Window height less client height is what the frame takes, and the field's text room and insets
  // go on top. With a frame of 2 pixels in all and a fieldHeight of 15 this gives 2 + 15 + 4 = 21.
  return (wr.bottom - wr.top) - cr.bottom + st.fieldHeight + 2 * kFieldInset;
}

// Gives the box the height of its field (the list is a popup of its own).
void FitField(HWND hwnd, ComboState& st) {
  if (Kind(hwnd) == CBS_SIMPLE) return;
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  int height = FieldWindowHeight(hwnd, st);
  if (wr.bottom - wr.top != height) {
    // SetWindowPos brings a WM_SIZE back into ComboBoxProc. The flag makes that handler return at
    // once; otherwise it would call FitField again from inside this call.
    st.fitting = true;
    SetWindowPos(hwnd, nullptr, 0, 0, wr.right - wr.left, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    st.fitting = false;
  }
  if (st.edit != nullptr) {
    GetClientRect(hwnd, &cr);
    // The edit stops short of the drop button. The max calls keep its size from going negative in
    // a very small box.
    MoveWindow(st.edit, kFieldInset, kFieldInset, std::max(0, static_cast<int>(cr.right) - kButtonWidth - 2 * kFieldInset),
               std::max(0, static_cast<int>(cr.bottom) - 2 * kFieldInset), TRUE);
  }
}

// The popup's place and size, worked out afresh from the box's window, the row count and the
// heights. Open, Insert and RowAtScreen share it, so drawing and hit testing agree on where the
// list lies.
RECT ListRectOnScreen(HWND hwnd, const ComboState& st) {
  RECT wr;
  GetWindowRect(hwnd, &wr);
  // Room given below the field bounds the rows shown at once.
  int room = st.dropHeight - (wr.bottom - wr.top) - 2;
  // With dropHeight 120, a box 21 high and rows of 15, room is 97 and 6 rows fit. A height too
  // small for even one row counts as no limit given, and kMaxVisibleRows applies. Either way the
  // result is at least 1, which the clamp below needs.
  int most = room >= st.rowHeight ? room / st.rowHeight : kMaxVisibleRows;
  int rows = std::clamp(static_cast<int>(st.rows.size()), 1, most);
  // The extra 2 pixels are a border line above and below the rows. An empty list still gets the
  // height of one row.
  return RECT{wr.left, wr.bottom, wr.right, wr.bottom + rows * st.rowHeight + 2};
}

// Answers a row index, -1 for a point inside the list but on no row (as in an empty list), or -2
// for a point outside it. Callers treat the two negatives differently: only -2 closes the list.
int RowAtScreen(HWND hwnd, const ComboState& st, POINT screen) {
  RECT r = ListRectOnScreen(hwnd, st);
  if (!PtInRect(&r, screen)) return -2;  // outside the list
  // The 1 taken off is the top border line. With r.top at 100 and rows of 15, y = 116 gives 15 /
  // 15, which is row 1.
  int row = (screen.y - r.top - 1) / st.rowHeight;
  return row < static_cast<int>(st.rows.size()) ? row : -1;
}

// Moves the selection; CBN_SELCHANGE when it moved. False when the box
// did not survive the notification.
bool MoveSelection(HWND hwnd, int to) {
  auto st = ControlState<ComboState>(hwnd);
  if (!st) return false;
  // The clamp lets Key step past either end and stay on the last valid row. It needs at least one
  // row, because the upper bound would otherwise be -1, so callers rule out an empty list first.
  to = std::clamp(to, 0, static_cast<int>(st->rows.size()) - 1);
  st->hot = to;
  if (to == st->selected) return true;
  st->selected = to;
  ShowSelection(hwnd, *st);
  return Notify(hwnd, CBN_SELCHANGE);
}

void Open(HWND hwnd) {
  auto st = ControlState<ComboState>(hwnd);
  if (!st || st->list != nullptr) return;
  // The parent may fill the rows while handling CBN_DROPDOWN, so the list is measured only
  // afterwards. It may also destroy the box, hence the early return and the second fetch of the
  // state.
  if (!Notify(hwnd, CBN_DROPDOWN)) return;
  st = ControlState<ComboState>(hwnd);
  if (!st) return;
  RECT r = ListRectOnScreen(hwnd, *st);
  st->selectedAtOpen = st->selected;
  st->hot = st->selected;
  st->list = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kListClass, u"", WS_POPUP | WS_BORDER, r.left, r.top,
                             r.right - r.left, r.bottom - r.top, hwnd, nullptr, nullptr, nullptr);
  // PaintList finds its rows through this handle, so it is stored before the popup is first shown.
  SetWindowLongPtrW(st->list, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(hwnd));
  // Shown without activation, so the focus stays with the box or its edit and keys keep arriving
  // there.
  ShowWindow(st->list, SW_SHOWNA);
  SetCapture(hwnd);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Closes the list: chosen, the notifications of a choice; else of a cancel.
void Close(HWND hwnd, bool chosen) {
  auto st = ControlState<ComboState>(hwnd);
  if (!st || st->list == nullptr) return;
  HWND list = st->list;
  // Cleared before the popup is destroyed and the capture released. ReleaseCapture leads to
  // WM_CAPTURECHANGED, whose handler calls Close with a cancel while list is still set; that would
  // send a second set of notifications.
  st->list = nullptr;
  DestroyWindow(list);
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, TRUE);
  // CBN_SELENDOK or CBN_SELENDCANCEL goes out before CBN_CLOSEUP, and the latter is skipped if the
  // parent destroyed the box in the first.
  if (!Notify(hwnd, chosen ? CBN_SELENDOK : CBN_SELENDCANCEL)) return;
  Notify(hwnd, CBN_CLOSEUP);
}

void PaintList(HWND list) {
  PaintScope dc(list);
  RECT client;
  GetClientRect(list, &client);
  FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
  auto combo = reinterpret_cast<HWND>(GetWindowLongPtrW(list, GWLP_USERDATA));
  // Looks the state up with Find instead of ControlState, which would create an empty record where
  // there is none. Without a state only the background and frame are drawn.
  Window* w = Find(combo);
  if (w != nullptr && w->control) {
    auto st = std::static_pointer_cast<ComboState>(w->control);
    Selection font(dc, ControlFont(combo));
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    for (size_t i = 0; i < st->rows.size(); ++i) {
      RECT row{0, static_cast<int>(i) * st->rowHeight, client.right, static_cast<int>(i + 1) * st->rowHeight};
      // The highlight follows hot, not selected, so moving the mouse over the list changes the
      // drawing without changing the choice.
      bool hot = static_cast<int>(i) == st->hot;
      if (hot) FillRect(dc, &row, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(hot ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      const std::u16string& text = st->rows[i].first;
      ExtTextOutW(dc, 2, row.top + 1, ETO_CLIPPED, &row, text.c_str(), static_cast<UINT>(text.size()), nullptr);
    }
  }
  FrameRect(dc, &client, GetSysColorBrush(COLOR_WINDOWFRAME));
}

LRESULT ListProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT: PaintList(hwnd); return 0;
    // PaintList fills the whole client area itself, so a separate erase would only add flicker.
    case WM_ERASEBKGND: return 1;
    // A click on the popup must not activate it, or the box would lose the focus and its
    // WM_KILLFOCUS would cancel the list.
    case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE
    default: return DefWindowProcW(hwnd, msg, w, l);
  }
}

void PaintBox(HWND hwnd, ComboState& st) {
  PaintScope dc(hwnd);
  Selection font(dc, ControlFont(hwnd));
  HBRUSH back = ControlBrush(hwnd, dc, WM_CTLCOLOREDIT, COLOR_WINDOW);
  // ControlBrush sends a message to the parent, whose handler may destroy the box. The state
  // reference stays valid because ComboBoxProc holds the shared pointer.
  if (!IsWindow(hwnd)) return;
  RECT r;
  GetClientRect(hwnd, &r);
  FillRect(dc, &r, back);
  DrawEdge3d(dc, r, true);
  // The button lies one pixel inside the edge. Its left side, r.right - kButtonWidth - 1, is the
  // same limit WM_LBUTTONDOWN uses to tell a click on the button from one on the field, so change
  // both together.
  RECT button{r.right - kButtonWidth - 1, r.top + 1, r.right - 1, r.bottom - 1};
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  DrawEdge3d(dc, button, st.list != nullptr);
  int cx = (button.left + button.right) / 2;
  int cy = (button.top + button.bottom) / 2;
  POINT arrow[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
  HBRUSH ink = GetSysColorBrush(COLOR_BTNTEXT);
  {
    Selection brush(dc, ink);
    Polygon(dc, arrow, 3);
  }
  // Only the drop-down list kind draws its text here; with CBS_DROPDOWN the edit child does it.
  if (Kind(hwnd) == CBS_DROPDOWNLIST && st.selected >= 0) {
    RECT text{r.left + 2, r.top + 2, button.left - 1, r.bottom - 2};
    // The field is highlighted only while the list is closed; once it opens, the highlight is on
    // the hot row there.
    if (st.focused && st.list == nullptr) {
      FillRect(dc, &text, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    }
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    const std::u16string& s = st.rows[static_cast<size_t>(st.selected)].first;
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    // Centres the line in the room left for it: 15 pixels of room and a font 13 high put the text
    // 1 pixel down.
    ExtTextOutW(dc, text.left + 1, text.top + (text.bottom - text.top - tm.tmHeight) / 2, ETO_CLIPPED, &text, s.c_str(),
                static_cast<UINT>(s.size()), nullptr);
  }
}

// Keys of the box (and of its edit field, which hands them on).
bool Key(HWND hwnd, WPARAM vk) {
  auto st = ControlState<ComboState>(hwnd);
  if (!st) return false;
  bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  bool open = st->list != nullptr;
  switch (vk) {
    case VK_F4: open ? Close(hwnd, true) : Open(hwnd); return true;
    case VK_RETURN:
      // With the list closed, Enter and Esc are not the box's keys and are handed back; the same
      // holds for Esc below.
      if (!open) return false;
      Close(hwnd, true);
      return true;
    case VK_ESCAPE:
      if (!open) return false;
      Close(hwnd, false);
      return true;
    case VK_UP:
    case VK_DOWN:
      if (alt) {
        open ? Close(hwnd, true) : Open(hwnd);
        return true;
      }
      if (!open && st->extendedUi && vk == VK_DOWN) {
        Open(hwnd);
        return true;
      }
      if (st->rows.empty()) return true;
      // With nothing selected either arrow picks row 0. Otherwise the step is one row, and
      // MoveSelection's clamp stops it at both ends. This works with the list closed too, so
      // CBN_SELCHANGE can come without a dropdown.
      MoveSelection(hwnd, st->selected < 0 ? 0 : st->selected + (vk == VK_DOWN ? 1 : -1));
      return true;
    case VK_HOME:
    case VK_END:
      // In an edit field with the list closed, Home and End belong to the caret.
      if (st->edit != nullptr && !open) return false;
      if (!st->rows.empty()) MoveSelection(hwnd, vk == VK_HOME ? 0 : static_cast<int>(st->rows.size()) - 1);
      return true;
    default: return false;
  }
}

// Sits in front of the edit's own procedure: keys go to Key first, and what it leaves goes on to
// the original. Without a state it falls back to EditProc.
LRESULT EditSubclass(HWND edit, UINT msg, WPARAM w, LPARAM l) {
  HWND combo = GetParent(edit);
  auto st = ControlState<ComboState>(combo);
  WNDPROC original = st ? st->editProc : EditProc;
  if ((msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN) && st && Key(combo, w)) return 0;
  // This also catches the character that follows an Enter or Esc keydown which has just closed the
  // list, since list is already null by then.
  if (msg == WM_CHAR && (w == u'\r' || w == 0x1B) && st && st->list == nullptr) {
    // Enter and Esc belong to the dialog when the list is closed.
    return 0;
  }
  if (msg == WM_GETDLGCODE) {
    LRESULT code = CallWindowProcW(original, edit, msg, w, l);
    // While the list is open the edit asks for all keys, so a dialog does not take Enter or Esc
    // before they can close the list.
    return (st && st->list != nullptr) ? (code | DLGC_WANTALLKEYS) : code;
  }
  return CallWindowProcW(original, edit, msg, w, l);
}

// Adds a row and answers its index. An index outside 0..count means "choose the place": the end,
// or the sorted place with CBS_SORT. A null text is stored as an empty row.
int Insert(HWND hwnd, ComboState& st, int at, LPARAM l) {
  const auto* text = reinterpret_cast<const char16_t*>(l);
  std::u16string s = text != nullptr ? text : u"";
  int count = static_cast<int>(st.rows.size());
  if (at < 0 || at > count) {
    at = count;
    if (GetWindowLongW(hwnd, GWL_STYLE) & CBS_SORT) {
      // upper_bound puts a new row after equal ones, so duplicates keep their order of insertion.
      // The comparison is by code unit, so "Z" sorts before "a".
      at = static_cast<int>(std::upper_bound(st.rows.begin(), st.rows.end(), s,
                                             [](const std::u16string& a, const auto& b) { return a < b.first; }) -
                            st.rows.begin());
    }
  }
  st.rows.insert(st.rows.begin() + at, {std::move(s), 0});
  // Keeps the same row selected: with row 2 selected, inserting at 1 makes it 3. A selection of -1
  // is never raised, because at is not negative here.
  if (st.selected >= at) ++st.selected;
  if (st.list != nullptr) {
    // An open list grows with its rows, up to the limit ListRectOnScreen sets.
    RECT r = ListRectOnScreen(hwnd, st);
    MoveWindow(st.list, r.left, r.top, r.right - r.left, r.bottom - r.top, TRUE);
  }
  return at;
}

}  // namespace

void RegisterComboListClass() {
  WNDCLASSEXW wc;
  wc.style = CS_SAVEBITS | CS_GLOBALCLASS;
  wc.lpfnWndProc = ListProc;
  wc.lpszClassName = kListClass;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  RegisterClassExW(&wc);
}

LRESULT ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  // Holding the shared pointer for the whole call keeps the state alive even if a notification
  // destroys the window midway.
  auto st = ControlState<ComboState>(hwnd);
  if (!st) return 0;
  // Taken once on entry, before the message changes the rows. CB_DELETESTRING relies on this when
  // it answers count - 1.
  int count = static_cast<int>(st->rows.size());
  auto valid = [&](WPARAM i) { return static_cast<int>(i) >= 0 && static_cast<int>(i) < count; };
  switch (msg) {
    case WM_CREATE: {
      TEXTMETRICW tm = ControlMetrics(hwnd);
      st->rowHeight = tm.tmHeight + 2;
      st->fieldHeight = st->rowHeight;
      const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
      // The height asked for at creation must be noted before FitField shrinks the window, as the
      // room for the list is worked out from it.
      st->dropHeight = cs != nullptr ? cs->cy : 0;
      if (Kind(hwnd) != CBS_SIMPLE)
        SetWindowLongW(hwnd, GWL_STYLE, GetWindowLongW(hwnd, GWL_STYLE) & ~static_cast<LONG>(WS_VSCROLL | WS_HSCROLL));
      if (Kind(hwnd) == CBS_DROPDOWN) {
        st->edit = CreateWindowExW(0, u"edit", u"", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 0, 0, hwnd,
                                   reinterpret_cast<HMENU>(static_cast<std::intptr_t>(kComboEditId)), nullptr, nullptr);
        // The old procedure is kept so that EditSubclass can pass messages on to it.
        st->editProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(st->edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditSubclass)));
      }
      FitField(hwnd, *st);
      return 0;
    }
    case WM_SIZE: {
      if (st->fitting) return 0;
      // A new height from outside is field and list again, as at creation.
      RECT wr;
      GetWindowRect(hwnd, &wr);
      // A height that differs from the field's is a new size for field and list. A change of width
      // alone leaves the height as it was, so dropHeight is kept.
      if (wr.bottom - wr.top != FieldWindowHeight(hwnd, *st)) st->dropHeight = wr.bottom - wr.top;
      FitField(hwnd, *st);
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (st->list != nullptr ? DLGC_WANTALLKEYS : 0);
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: PaintBox(hwnd, *st); return 0;
    case WM_SETFONT: {
      SetControlFont(hwnd, reinterpret_cast<HFONT>(wParam));
      if (st->edit != nullptr) SendMessageW(st->edit, WM_SETFONT, wParam, lParam);
      TEXTMETRICW tm = ControlMetrics(hwnd);
      st->rowHeight = tm.tmHeight + 2;
      // A field height set through CB_SETITEMHEIGHT outlives a change of font; otherwise the field
      // follows the new row height.
      if (!st->fieldHeightSet) {
        st->fieldHeight = st->rowHeight;
        FitField(hwnd, *st);
      }
      return 0;
    }
    case CB_SETITEMHEIGHT:
      if (static_cast<int>(wParam) == -1) {
        if (static_cast<int>(lParam) < 1) return CB_ERR;
        st->fieldHeight = static_cast<int>(lParam);
        st->fieldHeightSet = true;
        FitField(hwnd, *st);
        return 0;
      }
      // Heights below 1 are refused because rowHeight is a divisor in ListRectOnScreen and
      // RowAtScreen.
      if (static_cast<int>(lParam) < 1) return CB_ERR;
      st->rowHeight = static_cast<int>(lParam);
      return 0;
    case CB_GETITEMHEIGHT: return static_cast<int>(wParam) == -1 ? st->fieldHeight : st->rowHeight;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(ControlFont(hwnd));
    case WM_SETFOCUS:
      // A box with an edit passes the focus on, so focused, and the highlight it brings, is for
      // boxes without one.
      if (st->edit != nullptr) {
        SetFocus(st->edit);
        return 0;
      }
      st->focused = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      st->focused = false;
      if (st->list != nullptr) Close(hwnd, false);
      InvalidateRect(hwnd, nullptr, TRUE);
      // The cancel just above may have let the parent destroy the box.
      if (IsWindow(hwnd)) Notify(hwnd, CBN_KILLFOCUS);
      return 0;
    case WM_COMMAND:
      if (reinterpret_cast<HWND>(lParam) == st->edit && HIWORD(wParam) == EN_CHANGE && !st->settingEdit)
        Notify(hwnd, CBN_EDITCHANGE);
      return 0;
    case WM_CAPTURECHANGED:
      // Another window took the capture, so clicks outside would no longer reach the box; the list
      // is cancelled.
      if (st->list != nullptr && reinterpret_cast<HWND>(lParam) != hwnd) Close(hwnd, false);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // The capture delivers clicks in the box's client coordinates, even those over the popup,
      // and they may be negative. Screen coordinates let them be compared with the list's
      // rectangle.
      ClientToScreen(hwnd, &screen);
      if (st->list != nullptr) {
        int row = RowAtScreen(hwnd, *st, screen);
        if (row == -2) {
          RECT box;
          GetWindowRect(hwnd, &box);
          // A click on the box itself closes it as chosen; elsewhere cancels.
          Close(hwnd, PtInRect(&box, screen) != FALSE);
        } else if (row >= 0) {
          // Pressing on a row only selects it. The list closes on WM_LBUTTONUP, so the user can
          // still drag to another row.
          MoveSelection(hwnd, row);
        }
        return 0;
      }
      SetFocus(st->edit != nullptr ? st->edit : hwnd);
      if (!IsWindow(hwnd)) return 0;
      RECT r;
      GetClientRect(hwnd, &r);
      POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      // A drop-down list opens from anywhere on the box, an edit combo only from its button. In a
      // client area 100 wide the button starts at x = 83.
      if (Kind(hwnd) == CBS_DROPDOWNLIST || p.x >= r.right - kButtonWidth - 1) Open(hwnd);
      return 0;
    }
    case WM_LBUTTONUP: {
      if (st->list == nullptr) return 0;
      POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &screen);
      int row = RowAtScreen(hwnd, *st, screen);
      if (row >= 0) {
        // The selection moves first, so CBN_SELCHANGE precedes CBN_SELENDOK. Close is skipped when
        // the box did not survive. A release outside the rows leaves the list open, as after the
        // click that opened it.
        if (MoveSelection(hwnd, row)) Close(hwnd, true);
      }
      return 0;
    }
    case WM_MOUSEMOVE: {
      if (st->list == nullptr) return 0;
      POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      ClientToScreen(hwnd, &screen);
      int row = RowAtScreen(hwnd, *st, screen);
      if (row >= 0 && row != st->hot) {
        st->hot = row;
        InvalidateRect(st->list, nullptr, TRUE);
      }
      return 0;
    }
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (Key(hwnd, wParam)) return 0;
      return msg == WM_SYSKEYDOWN ? DefWindowProcW(hwnd, msg, wParam, lParam) : 0;
    case WM_CHAR: {
      if (st->edit != nullptr) return 0;
      // A letter moves to the next row starting with it.
      char16_t c = static_cast<char16_t>(wParam);
      if (c < u' ' || count == 0) return 0;
      // Only ASCII letters are folded; std::tolower is not defined for arbitrary values above the
      // range of unsigned char.
      auto lower = [](char16_t x) { return x < 0x80 ? static_cast<char16_t>(std::tolower(x)) : x; };
      for (int step = 1; step <= count; ++step) {
        // Starts after the selection and wraps round. With 4 rows and row 2 selected it tries 3,
        // 0, 1, 2; with none selected it starts at 0. Repeating a letter therefore cycles through
        // its rows.
        int i = (std::max(st->selected, -1) + step + count) % count;
        const std::u16string& s = st->rows[static_cast<size_t>(i)].first;
        if (!s.empty() && lower(s[0]) == lower(c)) {
          MoveSelection(hwnd, i);
          break;
        }
      }
      return 0;
    }
    case CB_ADDSTRING: return Insert(hwnd, *st, -1, lParam);
    case CB_INSERTSTRING: return Insert(hwnd, *st, static_cast<int>(wParam), lParam);
    case CB_DELETESTRING:
      if (!valid(wParam)) return CB_ERR;
      st->rows.erase(st->rows.begin() + static_cast<int>(wParam));
      // A selection on the deleted row is lost; one below it moves up, so with row 3 selected,
      // deleting row 1 leaves 2 selected.
      if (st->selected == static_cast<int>(wParam)) st->selected = -1;
      else if (st->selected > static_cast<int>(wParam)) --st->selected;
      ShowSelection(hwnd, *st);
      return count - 1;
    case CB_RESETCONTENT:
      st->rows.clear();
      st->selected = -1;
      ShowSelection(hwnd, *st);
      return 0;
    case CB_GETCOUNT: return count;
    case CB_GETCURSEL: return st->selected;
    case CB_SETCURSEL:
      // An index out of range, such as -1, clears the selection and answers -1. Unlike
      // MoveSelection, this sends no CBN_SELCHANGE.
      st->selected = valid(wParam) ? static_cast<int>(wParam) : -1;
      st->hot = st->selected;
      ShowSelection(hwnd, *st);
      return st->selected;
    case CB_GETLBTEXT: {
      if (!valid(wParam)) return CB_ERR;
      return CopyRowText(st->rows[wParam].first, lParam);
    }
    case CB_GETLBTEXTLEN: return valid(wParam) ? static_cast<LRESULT>(st->rows[wParam].first.size()) : CB_ERR;
    case CB_GETITEMDATA: return valid(wParam) ? static_cast<LRESULT>(st->rows[wParam].second) : CB_ERR;
    case CB_SETITEMDATA:
      if (!valid(wParam)) return CB_ERR;
      st->rows[wParam].second = static_cast<UINT_PTR>(lParam);
      return TRUE;
    case CB_FINDSTRINGEXACT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      if (text == nullptr) return CB_ERR;
      for (int i = 0; i < count; ++i)
        if (SameNameNoCase(st->rows[static_cast<size_t>(i)].first, text)) return i;
      return CB_ERR;
    }
    case CB_SHOWDROPDOWN:
      if (wParam && st->list == nullptr) Open(hwnd);
      else if (!wParam && st->list != nullptr) Close(hwnd, false);
      return TRUE;
    case CB_GETDROPPEDSTATE: return st->list != nullptr ? TRUE : FALSE;
    case CB_SETEXTENDEDUI: st->extendedUi = wParam != 0; return 0;
    case CB_GETEXTENDEDUI: return st->extendedUi ? TRUE : FALSE;
    case CB_LIMITTEXT:
      if (st->edit != nullptr) SendMessageW(st->edit, EM_LIMITTEXT, wParam, 0);
      return TRUE;
    case WM_SETTEXT:
      if (st->edit != nullptr) return SendMessageW(st->edit, WM_SETTEXT, wParam, lParam);
      return DefWindowProcW(hwnd, msg, wParam, lParam);
    case WM_GETTEXT:
      if (st->edit != nullptr) return SendMessageW(st->edit, WM_GETTEXT, wParam, lParam);
      if (st->selected >= 0 && lParam != 0 && wParam > 0) {
        const std::u16string& s = st->rows[static_cast<size_t>(st->selected)].first;
        // One place is kept for the end mark: a buffer of 5 gets "Mond" from "Monday", and the
        // answer is 4.
        size_t n = std::min(s.size(), static_cast<size_t>(wParam) - 1);
        auto* out = reinterpret_cast<char16_t*>(lParam);
        std::copy_n(s.data(), n, out);
        out[n] = 0;
        return static_cast<LRESULT>(n);
      }
      return 0;
    case WM_GETTEXTLENGTH:
      if (st->edit != nullptr) return SendMessageW(st->edit, WM_GETTEXTLENGTH, 0, 0);
      return st->selected >= 0 ? static_cast<LRESULT>(st->rows[static_cast<size_t>(st->selected)].first.size()) : 0;
    case WM_DESTROY:
      // The popup is destroyed directly instead of through Close, so a box being destroyed sends
      // no cancel or close-up notification from here.
      if (st->list != nullptr) {
        DestroyWindow(st->list);
        st->list = nullptr;
      }
      return 0;
    default: return DefWindowProcW(hwnd, msg, wParam, lParam);
  }
}

}  // namespace pw::detail
