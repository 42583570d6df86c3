// "msctls_statusbar32": the strip of parts with texts at the bottom of a
// frame.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/base/backend.h"
#include "platform/controls/common_controls.h"
#include "platform/core/dc_guards.h"
#include "platform/controls/control_base.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"

namespace pw::detail {

namespace {

constexpr int kGripSize = 14;

// The three lists run in parallel, one entry per part, and must keep equal lengths. A new strip
// has one part that reaches to the right end.
struct StatusState {
  std::vector<int> rights{-1};
  std::vector<std::u16string> texts{u""};
  std::vector<UINT> kinds{0};
};

// The grip sizes the frame the strip lies in, not the strip. A frame that
// a window manager draws is sized by the manager (it alone may); a
// maximised frame has no size to change.
void SizeFromGrip(HWND strip, POINT screen) {
  HWND top = GetAncestor(strip, GA_ROOT);
  // A strip without a frame above it is its own root, and then there is nothing to size.
  if (top == nullptr || top == strip || IsZoomed(top)) return;
  if (GetBackend().StartManagedSize(top, screen)) {
    // The manager has the pointer until the button goes up, and that
    // release never comes here: the layer's button is let go now.
    input::Release(input::kLeft, screen.x, screen.y);
    return;
  }
  TrackMoveSize(top, HTBOTTOMRIGHT, screen);
}

// Font height plus 7, but at least 20: a height of 16 gives 23, and 12 gives 20.
int StripHeight(HWND hwnd) {
  TEXTMETRICW tm = ControlMetrics(hwnd);
  return std::max(static_cast<int>(tm.tmHeight) + 7, 20);
}

bool HasGrip(HWND hwnd) { return (GetWindowLongW(hwnd, GWL_STYLE) & SBARS_SIZEGRIP) != 0; }

// Along the bottom of the parent's client area, as wide as it.
void Dock(HWND hwnd) {
  HWND parent = GetParent(hwnd);
  if (parent == nullptr) return;
  RECT pc;
  GetClientRect(parent, &pc);
  int h = StripHeight(hwnd);
  RECT now;
  GetWindowRect(hwnd, &now);
  // The rectangle is passed as two points, its top left and bottom right corners.
  MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&now), 2);
  // Stops the recursion: SetWindowPos can bring WM_SIZE, which calls Dock again, and a strip
  // already in place ends it here.
  if (now.left == 0 && now.top == pc.bottom - h && now.right == pc.right && now.bottom == pc.bottom) return;
  SetWindowPos(hwnd, nullptr, 0, pc.bottom - h, pc.right, h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Part i's rectangle in client coordinates; an edge of -1 (or past the
// strip) is the strip's right end, short of the grip.
RECT PartRect(HWND hwnd, const StatusState& st, size_t i) {
  RECT c;
  GetClientRect(hwnd, &c);
  int end = c.right - (HasGrip(hwnd) ? kGripSize : 0);
  // In a client area 300 wide with a grip, end is 286, so edges {100, -1} give parts 0..100 and
  // 100..286.
  auto edge = [&](size_t k) { return st.rights[k] < 0 ? end : std::min(st.rights[k], static_cast<int>(c.right)); };
  int left = i == 0 ? 0 : edge(i - 1);
  // An edge left of the previous one makes the part empty instead of inverted, and Paint skips
  // empty parts.
  return RECT{left, 2, std::max(left, edge(i)), c.bottom};
}

void Paint(HWND hwnd, const StatusState& st) {
  PaintScope dc(hwnd);
  RECT c;
  GetClientRect(hwnd, &c);
  FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
  RECT top{0, 0, c.right, 1};
  FillRect(dc, &top, GetSysColorBrush(COLOR_BTNHIGHLIGHT));
  Selection font(dc, ControlFont(hwnd));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (size_t i = 0; i < st.rights.size(); ++i) {
    RECT r = PartRect(hwnd, st, i);
    if (r.right <= r.left) continue;
    // Stopping two pixels short of the part's right end leaves a gap between neighbouring parts.
    if (!(st.kinds[i] & SBT_NOBORDERS)) DrawEdge3d(dc, RECT{r.left, r.top, r.right - 2, r.bottom}, !(st.kinds[i] & SBT_POPOUT));
    RECT room{r.left + 4, r.top + 1, r.right - 4, r.bottom - 1};
    std::u16string shown = st.texts[i];
    // A tab in the text centres what follows it; a second one right-aligns.
    size_t tab = shown.find(u'\t');
    bool centred = tab != std::u16string::npos;
    if (centred) shown.erase(0, tab + 1);
    SetBkMode(dc, TRANSPARENT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    TEXTMETRICW tm;
    GetTextMetricsW(dc, &tm);
    SIZE e{};
    GetTextExtentPoint32W(dc, shown.c_str(), static_cast<int>(shown.size()), &e);
    // A room of 4..94 and a text 30 wide give x = 4 + 60 / 2 = 34. A text wider than the room
    // starts left of it and is cut by ETO_CLIPPED.
    int x = centred ? room.left + (room.right - room.left - e.cx) / 2 : room.left;
    int y = room.top + (room.bottom - room.top - tm.tmHeight) / 2;
    ExtTextOutW(dc, x, y, ETO_CLIPPED, &room, shown.c_str(), static_cast<UINT>(shown.size()), nullptr);
  }
  font.Restore();
  if (HasGrip(hwnd)) {
    // Three diagonal ridges in the corner.
    for (int k = 0; k < 3; ++k) {
      for (int d = 0; d < 2; ++d) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(d == 0 ? COLOR_BTNHIGHLIGHT : COLOR_BTNSHADOW));
        {
          // The inner block ends the selection before DeleteObject, because a pen must not be
          // deleted while a device context still has it selected.
          Selection pen_selection(dc, pen);
          // The offsets are 4 and 5, 8 and 9, 12 and 13: a light line with a dark one beside it,
          // three times, all within kGripSize.
          int off = 4 + 4 * k + d;
          MoveToEx(dc, c.right - off, c.bottom - 1, nullptr);
          LineTo(dc, c.right, c.bottom - 1 - off);
        }
        DeleteObject(pen);
      }
    }
  }
}

LRESULT StatusProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  auto st = ControlState<StatusState>(hwnd);
  if (!st) return DefWindowProcW(hwnd, msg, w, l);
  switch (msg) {
    case WM_CREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTW*>(l);
      st->texts[0] = cs != nullptr && cs->lpszName != nullptr ? cs->lpszName : u"";
      // CreateStatusWindowW asks for a size of zero; the strip gets its real place here.
      Dock(hwnd);
      return 0;
    }
    // The size in the message is not used; the strip measures its parent anew. A parent that has
    // changed size can therefore send WM_SIZE to the strip to have it docked again.
    case WM_SIZE: Dock(hwnd); return 0;
    // Paint fills the whole client area itself, so erasing first would just add flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: Paint(hwnd, *st); return 0;
    case WM_SETFONT:
      ControlFontMessage(hwnd, msg, w, l);
      // A new font can change StripHeight, so the strip has to be placed again.
      Dock(hwnd);
      return 0;
    case WM_GETFONT: return ControlFontMessage(hwnd, msg, w, l);
    case WM_NCHITTEST: {
      LRESULT hit = DefWindowProcW(hwnd, msg, w, l);
      if (hit != HTCLIENT || !HasGrip(hwnd)) return hit;
      POINT p{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      ScreenToClient(hwnd, &p);
      RECT c;
      GetClientRect(hwnd, &c);
      // The last kGripSize pixels count as a frame corner over the strip's full height. A press
      // there then arrives as WM_NCLBUTTONDOWN with HTBOTTOMRIGHT, which is handled below.
      return p.x >= c.right - kGripSize ? HTBOTTOMRIGHT : hit;
    }
    case WM_NCLBUTTONDOWN:
      if (w == static_cast<WPARAM>(HTBOTTOMRIGHT) && HasGrip(hwnd)) {
        SizeFromGrip(hwnd, POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)});
        return 0;
      }
      return DefWindowProcW(hwnd, msg, w, l);
    case WM_SETTEXT:
      st->texts[0] = reinterpret_cast<const char16_t*>(l) != nullptr ? reinterpret_cast<const char16_t*>(l) : u"";
      InvalidateRect(hwnd, nullptr, TRUE);
      // The text goes on to the default handling as well as into part 0.
      return DefWindowProcW(hwnd, msg, w, l);
    case SB_SETPARTS: {
      int n = static_cast<int>(w);
      if (n < 1 || n > kStatusMaxParts || l == 0) return FALSE;
      const int* rights = reinterpret_cast<const int*>(l);
      st->rights.assign(rights, rights + n);
      // Parts that remain keep their text and kind, new ones start blank, and those past n are
      // dropped. Resizing both lists with rights keeps the three in step.
      st->texts.resize(static_cast<size_t>(n));
      st->kinds.resize(static_cast<size_t>(n), 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case SB_GETPARTS: {
      auto n = static_cast<int>(st->rights.size());
      // Copies no more than the w entries the caller has room for, but the answer is the full
      // count, so a call with a null l just asks how many parts there are.
      if (auto* out = reinterpret_cast<int*>(l)) std::copy_n(st->rights.begin(), std::min(n, static_cast<int>(w)), out);
      return n;
    }
    case SB_SETTEXTW: {
      // The low byte of w is the part and the next byte its kind, so 0x0102 means part 2 with kind
      // 0x0100.
      size_t part = w & 0xFF;
      if (part == 0xFF) part = 0;  // the simple mode's text: we have only parts
      if (part >= st->texts.size()) return FALSE;
      std::u16string text = l != 0 ? reinterpret_cast<const char16_t*>(l) : u"";
      st->kinds[part] = static_cast<UINT>(w & 0xFF00);
      // Setting the same text again causes no repaint, and a changed text repaints just its own
      // part.
      if (st->texts[part] != text) {
        st->texts[part] = std::move(text);
        RECT r = PartRect(hwnd, *st, part);
        InvalidateRect(hwnd, &r, TRUE);
      }
      return TRUE;
    }
    case SB_GETTEXTW:
    case SB_GETTEXTLENGTHW: {
      size_t part = w & 0xFF;
      if (part >= st->texts.size()) return 0;
      auto length = static_cast<LRESULT>(st->texts[part].size());
      if (msg == SB_GETTEXTW) CopyRowText(st->texts[part], l);
      // The length is in the low word and the part's kind in the high word, for both messages.
      return MAKELRESULT(length, st->kinds[part]);
    }
    case SB_GETRECT: {
      if (w >= st->rights.size() || l == 0) return FALSE;
      *reinterpret_cast<RECT*>(l) = PartRect(hwnd, *st, w);
      return TRUE;
    }
    default: return DefWindowProcW(hwnd, msg, w, l);
  }
}

}  // namespace

void RegisterStatusClass() {
  WNDCLASSEXW wc;
  // The redraw styles repaint the whole strip when its size changes, which it needs because the
  // grip and a part with edge -1 move with the right end.
  wc.style = CS_GLOBALCLASS | CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = StatusProc;
  wc.lpszClassName = u"msctls_statusbar32";
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  RegisterClassExW(&wc);
}

}  // namespace pw::detail

namespace pw {

// RegisterStatusClass must have run before this, or the class name is not found. For a child
// window the menu argument carries the control's id.
HWND CreateStatusWindowW(LONG style, const char16_t* text, HWND parent, UINT id) {
  return CreateWindowExW(0, u"msctls_statusbar32", text, static_cast<DWORD>(style), 0, 0, 0, 0, parent,
                         reinterpret_cast<HMENU>(static_cast<std::uintptr_t>(id)), nullptr, nullptr);
}

}  // namespace pw
