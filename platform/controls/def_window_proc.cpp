// The default handling of window messages: text, closing, activation,
// cursors, hit testing, background erasing and the classic frame.
#include <algorithm>
#include <cstring>

#include "platform/controls/control_base.h"
#include "platform/core/dc_guards.h"
#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/controls/menu.h"
#include "platform/controls/menu_data.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/state.h"
#include "platform/core/window.h"

namespace pw {

using namespace detail;

namespace {

// Answers the messages a window procedure passes on unhandled, working on the Window record that
// Find returns and on the frame geometry from FrameOf. A mouse press travels in steps:
// WM_NCHITTEST names the part under the pointer, WM_SETCURSOR picks a cursor from that code, and
// WM_NCLBUTTONDOWN starts the matching tracking call. Keyboard commands become WM_SYSCOMMAND,
// which opens menus, closes or changes the show state. Several cases ask the parent first, and
// that call can run code that destroys the window, so its record must be looked up again before
// further use.
constexpr LRESULT MA_ACTIVATE = 1;

// Takes a screen point and tests the parts in order of priority, the first match winning. The
// caller must have checked that hwnd exists, because the result of Find is used unchecked.
LRESULT HitTest(HWND hwnd, POINT screen) {
  Window* w = Find(hwnd);
  RECT wr;
  GetWindowRect(hwnd, &wr);
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  FrameParts f = FrameOf(*w);
  // The rectangles in FrameParts and the caption buttons count from the window's corner, whereas
  // the client and scroll bar tests below use screen coordinates, so both forms of the point are
  // needed.
  POINT at{screen.x - wr.left, screen.y - wr.top};  // window coordinates
  for (LRESULT button : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
    RECT b = CaptionButtonRect(*w, f, button);
    if (PtInRect(&b, at)) return button;
  }
  // An unmanaged minimized top-level window has no client area to hit: apart from its buttons it
  // all counts as caption, so a press anywhere on it goes to TrackMoveSize.
  if (w->placement == Placement::kMinimized && w->parent == nullptr && !f.managed) return HTCAPTION;
  RECT in = f.insets;
  RECT client{wr.left + in.left, wr.top + in.top, wr.right - in.right, wr.bottom - in.bottom};
  if (PtInRect(&client, screen)) return HTCLIENT;
  // The bars lie in 16-pixel strips just outside the client rectangle. With client.right at 300, x
  // from 300 to 315 is the vertical bar; the corner below it, where both bars would meet, matches
  // neither test.
  if ((w->style & WS_VSCROLL) && screen.x >= client.right && screen.x < client.right + 16 && screen.y >= client.top &&
      screen.y < client.bottom)
    return HTVSCROLL;
  if ((w->style & WS_HSCROLL) && screen.y >= client.bottom && screen.y < client.bottom + 16 &&
      screen.x >= client.left && screen.x < client.right)
    return HTHSCROLL;
  if (PtInRect(&f.menuBar, at)) return HTMENU;
  // Sizing edges exist just where this code draws the frame itself and the window is not
  // maximized. Otherwise these points fall through to the caption or border result.
  if ((w->style & WS_THICKFRAME) && !f.managed && w->placement != Placement::kMaximized) {
    int frame = f.frame;
    bool left = screen.x < wr.left + frame;
    bool right = screen.x >= wr.right - frame;
    bool top = screen.y < wr.top + frame;
    bool bottom = screen.y >= wr.bottom - frame;
    // Corners are decided before plain edges. With a frame of 4, a point 2 pixels from the top and
    // 3 from the left gives HTTOPLEFT; 10 from the left gives HTTOP.
    if (top) return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    if (bottom) return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
  }
  if (PtInRect(&f.caption, at)) return HTCAPTION;
  return HTBORDER;
}

// Opposite edges and diagonally opposite corners share a cursor, as they resize along the same
// line; other hit codes get the arrow.
int CursorForHit(LRESULT hit) {
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: return IDC_SIZEWE;
    case HTTOP:
    case HTBOTTOM: return IDC_SIZENS;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: return IDC_SIZENWSE;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: return IDC_SIZENESW;
    default: return IDC_ARROW;
  }
}

// The classic frame: a dark outer line, the frame in the border colour,
// the caption bar in the (in)active caption colour, scroll-bar areas in
// the face colour, the title on the caption in bold.
void PaintFrame(HWND hwnd) {
  // Painting runs from back to front: border bands, outer line, caption with title and buttons,
  // menu bar, scroll bars. Later parts cover earlier ones, so the order matters.
  Window* w = Find(hwnd);
  FrameParts f = FrameOf(*w);
  RECT in = f.insets;
  if (in.left == 0 && in.top == 0 && in.right == 0 && in.bottom == 0) return;
  // A child with a frame takes its look from its top-level window; an MDI child must also be the
  // one shown as active.
  bool active = St().active == TopLevelOf(hwnd) && St().appActive;
  if (w->exStyle & WS_EX_MDICHILD) active = active && ShownAsActiveMdiChild(hwnd);
  WindowDC dc = WindowDC::Whole(hwnd);
  int width = w->rect.right - w->rect.left;
  int height = w->rect.bottom - w->rect.top;
  // In window coordinates, matching a device context that covers the whole window and not just its
  // client area.
  RECT client{in.left, in.top, width - in.right, height - in.bottom};
  auto fill = [&](RECT r, int color) {
    if (!IsRectEmpty(&r)) FillRect(dc, &r, GetSysColorBrush(color));
  };
  // Frame bands around the client area (under a window manager's frame
  // only the edges show of them).
  fill(RECT{0, 0, width, client.top}, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
  fill(RECT{0, client.bottom, width, height}, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
  fill(RECT{0, client.top, client.left, client.bottom}, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
  fill(RECT{client.right, client.top, width, client.bottom}, active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
  if (!f.managed) {
    // The outer line.
    fill(RECT{0, 0, width, 1}, COLOR_WINDOWFRAME);
    fill(RECT{0, height - 1, width, height}, COLOR_WINDOWFRAME);
    fill(RECT{0, 0, 1, height}, COLOR_WINDOWFRAME);
    fill(RECT{width - 1, 0, width, height}, COLOR_WINDOWFRAME);
  }
  if (!IsRectEmpty(&f.caption)) {
    RECT bar = f.caption;
    fill(bar, active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    // The title stops short of the caption buttons.
    int titleRight = bar.right - 2;
    // Ends the title 2 pixels before the leftmost button present. If the bar ends at 200 and the
    // leftmost button starts at 150, titleRight goes from 198 to 148. Empty rectangles stand for
    // absent buttons and are skipped.
    for (LRESULT button : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
      RECT b = CaptionButtonRect(*w, f, button);
      if (!IsRectEmpty(&b)) titleRight = std::min(titleRight, static_cast<int>(b.left) - 2);
    }
    if (!w->text.empty()) {
      HFONT bold = CreateFontW(-11, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"MS Sans Serif");
      {
        // The inner block ends the font's selection before DeleteObject below, so the font is not
        // deleted while the device context still uses it.
        Selection font(dc, bold);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        SetTextAlign(dc, TA_LEFT | TA_BASELINE);
        RECT room{bar.left + 4, bar.top, titleRight, bar.bottom};
        ExtTextOutW(dc, room.left, bar.top + 13, ETO_CLIPPED, &room, w->text.c_str(),
                    static_cast<UINT>(w->text.size()), nullptr);
      }
      DeleteObject(bold);
    }
    PaintCaptionButtons(hwnd, dc, f);
  }
  if (!IsRectEmpty(&f.menuBar)) {
    fill(f.menuBar, COLOR_MENU);
    PaintMenuBar(hwnd, dc, -1);
  }
  PaintScrollBars(hwnd, dc);
}

}  // namespace

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  Window* w = Find(hwnd);
  if (w == nullptr) return 0;
  switch (msg) {
    case WM_NCCREATE: return TRUE;
    case WM_NCHITTEST: return HitTest(hwnd, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT: PaintFrame(hwnd); return 0;
    // The caption and border colours depend on activation, so the frame must be painted again.
    // TRUE lets the change go ahead.
    case WM_NCACTIVATE: InvalidateFrame(hwnd); return TRUE;
    case WM_PAINT: {
      // Nothing is drawn, but the scope validates the window; without that, WM_PAINT would keep
      // coming back.
      PaintScope validate(hwnd);
      return 0;
    }
    case WM_ERASEBKGND: {
      COLORREF color;
      // Without a usable class brush the answer is 0, which tells the sender that the background
      // has not been erased.
      if (!BrushColor(w->cls->background, &color)) return 0;
      RECT client;
      GetClientRect(hwnd, &client);
      FillRect(reinterpret_cast<HDC>(wParam), &client, w->cls->background);
      return 1;
    }
    case WM_SETTEXT: {
      const auto* text = reinterpret_cast<const char16_t*>(lParam);
      // A null pointer clears the text.
      w->text = text != nullptr ? std::u16string(text) : std::u16string();
      // WS_CAPTION is made of two bits, one of them WS_BORDER, so a plain non-zero test would also
      // match a window that has just a border.
      if ((w->style & WS_CAPTION) == WS_CAPTION) InvalidateFrame(hwnd);
      // A window manager shows the title of a top-level window itself.
      if (w->parent == nullptr && w->surface) PlaceTopLevel(*w);
      return TRUE;
    }
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char16_t*>(lParam);
      if (buffer == nullptr || wParam == 0) return 0;
      // wParam counts the terminator too. Ten characters into a buffer of 5 copies 4, adds the
      // null and returns 4.
      size_t n = std::min(w->text.size(), static_cast<size_t>(wParam) - 1);
      std::copy_n(w->text.data(), n, buffer);
      buffer[n] = 0;
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(w->text.size());
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_ACTIVATE:
      // A non-zero high word means the window is minimized, and then it does not take the focus.
      if (LOWORD(wParam) != WA_INACTIVE && HIWORD(wParam) == 0) SetFocus(hwnd);
      return 0;
    case WM_MOUSEACTIVATE:
      if (w->parent != nullptr) {
        // The question climbs the parent chain as long as the parents use this default too. A
        // non-zero answer from above wins; otherwise the window is activated.
        LRESULT r = Send(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r != 0) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR: {
      // A parent may decide for its children first.
      if (w->parent != nullptr && Send(w->parent, WM_SETCURSOR, wParam, lParam) != 0) return TRUE;
      // The parent's handler may have destroyed this window, so the pointer from the start of the
      // function can't be trusted here.
      w = Find(hwnd);
      if (w == nullptr) return TRUE;
      // The cast to a signed 16-bit value matters because HTERROR is negative and would not match
      // as an unsigned word.
      auto hit = static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lParam)));
      if (hit == HTCLIENT) {
        if (w->cls->cursor == nullptr) return FALSE;
        SetCursor(w->cls->cursor);
        return TRUE;
      }
      if (hit == HTERROR) return TRUE;
      SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(CursorForHit(hit))));
      return TRUE;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
      // Passes an unused wheel turn upwards until some ancestor handles it or the top-level window
      // drops it.
      if (w->parent != nullptr) return Send(w->parent, msg, wParam, lParam);
      return 0;
    case WM_SYSKEYDOWN:
      // Bit 29 of lParam says that Alt is down. The close command is posted, so it runs after this
      // key message has finished.
      if (wParam == VK_F4 && (lParam & (LPARAM{1} << 29))) PostMessageW(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
      if (wParam == VK_F10) Send(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, 0);
      return 0;
    case WM_SYSCHAR:
      // Alt+letter: the bar's popup with that mnemonic.
      if (wParam > u' ' && BarIndexForLetter(TopLevelOf(hwnd), static_cast<char16_t>(wParam)) >= 0)
        Send(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wParam));
      // Alt+Space: the system menu.
      if (wParam == u' ') Send(TopLevelOf(hwnd), WM_SYSCOMMAND, SC_KEYMENU, u' ');
      return 0;
    case WM_NCLBUTTONDOWN:
      if (wParam == static_cast<WPARAM>(HTMENU)) {
        POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        POINT origin = WindowOriginOnScreen(*w);
        std::vector<RECT> layout = BarLayout(hwnd);
        for (size_t i = 0; i < layout.size(); ++i) {
          RECT r = layout[i];
          // BarLayout gives window coordinates while the mouse message carries screen coordinates,
          // so each rectangle is shifted by the window's origin before the test.
          OffsetRect(&r, origin.x, origin.y);
          if (PtInRect(&r, p)) TrackMenuBar(hwnd, static_cast<int>(i));
        }
        return 0;
      }
      if (wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL))
        TrackScrollBar(hwnd, static_cast<LRESULT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      if (wParam == static_cast<WPARAM>(HTCLOSE) || wParam == static_cast<WPARAM>(HTMINBUTTON) ||
          wParam == static_cast<WPARAM>(HTMAXBUTTON))
        TrackCaptionButton(hwnd, static_cast<LRESULT>(wParam));
      // The codes from HTLEFT to HTBOTTOMRIGHT are consecutive, so one range test covers the eight
      // edges and corners. The caption uses the same call, which gets the hit code to tell moving
      // from sizing.
      if ((wParam >= static_cast<WPARAM>(HTLEFT) && wParam <= static_cast<WPARAM>(HTBOTTOMRIGHT)) ||
          wParam == static_cast<WPARAM>(HTCAPTION))
        TrackMoveSize(hwnd, static_cast<LRESULT>(wParam), POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of wParam are reserved for the system in this message, hence the mask
      // before each comparison.
      if ((wParam & 0xFFF0) == SC_CLOSE) Send(TopLevelOf(hwnd), WM_CLOSE, 0, 0);
      // lParam carries the key that opened the menu: a space gives the system menu, 0 (from F10)
      // gives index -1, and a letter is turned into the index of its popup.
      if ((wParam & 0xFFF0) == SC_KEYMENU && w->parent == nullptr) {
        if (lParam == u' ') TrackSystemMenu(hwnd);
        else TrackMenuBar(hwnd, lParam == 0 ? -1 : BarIndexForLetter(hwnd, static_cast<char16_t>(lParam)));
      }
      if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowWindow(hwnd, SW_MINIMIZE);
      if ((wParam & 0xFFF0) == SC_MAXIMIZE) ShowWindow(hwnd, SW_SHOWMAXIMIZED);
      if ((wParam & 0xFFF0) == SC_RESTORE) ShowWindow(hwnd, SW_RESTORE);
      return 0;
    case WM_GETMINMAXINFO: return 0;
    default: return 0;
  }
}

}  // namespace pw
