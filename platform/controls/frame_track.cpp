// The caption buttons of the frame the layer draws itself, and moving and
// sizing a window with the pointer by its caption and its sizing border
// (where no window manager does either).
#include <algorithm>

#include "platform/controls/control_base.h"
#include "platform/controls/glyphs.h"
#include "platform/core/input.h"
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/state.h"
#include "platform/core/window.h"

namespace pw::detail {

namespace {

constexpr int kButtonWidth = 16;
constexpr int kButtonHeight = 14;
constexpr int kButtonMargin = 2;

// The command a released caption button gives.
WPARAM CommandOf(const Window& w, LRESULT button) {
  if (button == HTCLOSE) return SC_CLOSE;
  if (button == HTMINBUTTON) return SC_MINIMIZE;
  return w.placement == Placement::kNormal ? SC_MAXIMIZE : SC_RESTORE;
}

// The next message of a tracking loop; false when the loop must end (the
// window or the capture went, or nothing can ever arrive).
bool NextTrackingMessage(HWND hwnd, MSG* m) {
  while (IsWindow(hwnd) && GetCapture() == hwnd) {
    if (PeekMessageW(m, nullptr, 0, 0, PM_REMOVE)) return true;
    if (WaitForInput(kForever) == WaitResult::kFailed) return false;
  }
  return false;
}

}  // namespace

RECT CaptionButtonRect(const Window& w, const FrameParts& f, LRESULT button) {
  if (IsRectEmpty(&f.caption)) return RECT{};
  bool minimised = w.placement == Placement::kMinimized;
  // From the right: close, then maximise (or restore), then minimise.
  const struct {
    LRESULT button;
    bool shown;
  } order[] = {
      {HTCLOSE, (w.style & WS_SYSMENU) != 0},
      {HTMAXBUTTON, (w.style & WS_MAXIMIZEBOX) != 0},
      {HTMINBUTTON, (w.style & WS_MINIMIZEBOX) != 0 && !minimised},
  };
  int right = f.caption.right - kButtonMargin;
  for (const auto& o : order) {
    if (!o.shown) continue;
    RECT r{right - kButtonWidth, f.caption.top + kButtonMargin, right, f.caption.top + kButtonMargin + kButtonHeight};
    if (r.left < f.caption.left) return RECT{};  // no room left on a narrow caption
    if (o.button == button) return r;
    // The close button stands apart from the other two.
    right = static_cast<int>(r.left) - (o.button == HTCLOSE ? kButtonMargin : 0);
  }
  return RECT{};
}

void PaintCaptionButtons(HWND hwnd, HDC dc, const FrameParts& f) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  State& s = St();
  for (LRESULT button : {HTCLOSE, HTMAXBUTTON, HTMINBUTTON}) {
    RECT r = CaptionButtonRect(*w, f, button);
    if (IsRectEmpty(&r)) continue;
    bool pushed = s.pushedCaptionWindow == hwnd && s.pushedCaptionButton == button;
    FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge3d(dc, r, pushed);
    Glyph glyph = button == HTCLOSE       ? Glyph::kClose
                  : button == HTMINBUTTON ? Glyph::kMinimize
                  : CommandOf(*w, button) == SC_RESTORE ? Glyph::kRestore
                                                        : Glyph::kMaximize;
    RECT face = r;
    if (pushed) OffsetRect(&face, 1, 1);
    DrawGlyph(dc, glyph, face, GetSysColor(COLOR_BTNTEXT));
  }
}

void TrackCaptionButton(HWND hwnd, LRESULT button) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  State& s = St();
  auto press = [&](bool down) {
    HWND now = down ? hwnd : nullptr;
    if (s.pushedCaptionWindow == now) return;
    s.pushedCaptionWindow = now;
    s.pushedCaptionButton = down ? button : 0;
    InvalidateFrame(hwnd);
  };
  auto over = [&](POINT screen) {
    Window* now = Find(hwnd);
    if (now == nullptr) return false;
    RECT r = CaptionButtonRect(*now, FrameOf(*now), button);
    POINT o = WindowOriginOnScreen(*now);
    OffsetRect(&r, o.x, o.y);
    return PtInRect(&r, screen) != FALSE;
  };
  SetCapture(hwnd);
  press(true);
  bool chosen = false;
  MSG m;
  while (NextTrackingMessage(hwnd, &m)) {
    if (m.message == WM_LBUTTONUP) {
      chosen = over(m.pt);
      break;
    }
    if (m.message == WM_MOUSEMOVE) {
      press(over(m.pt));
      continue;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
    if (m.message == WM_LBUTTONDOWN) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
  press(false);
  w = Find(hwnd);
  if (chosen && w != nullptr) Send(hwnd, WM_SYSCOMMAND, CommandOf(*w, button), MAKELPARAM(m.pt.x, m.pt.y));
}

void TrackMoveSize(HWND hwnd, LRESULT hit, POINT screen) {
  Window* w = Find(hwnd);
  if (w == nullptr || w->placement == Placement::kMaximized) return;
  if (hit != HTCAPTION && w->placement == Placement::kMinimized) return;
  RECT start = w->rect;  // parent client or screen coordinates: moves are the same in both
  RECT in = NonClientInsets(*w);
  // The smallest frame still shows its caption buttons and a sliver of
  // client area; the window may ask for more.
  MINMAXINFO mmi{};
  mmi.ptMinTrackSize = POINT{112, in.top + in.bottom + 1};
  mmi.ptMaxTrackSize = POINT{1 << 15, 1 << 15};
  Send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
  bool left = hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT;
  bool right = hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT;
  bool top = hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT;
  bool bottom = hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT;
  auto rectFor = [&](POINT p) {
    int dx = p.x - screen.x;
    int dy = p.y - screen.y;
    RECT r = start;
    if (hit == HTCAPTION) {
      OffsetRect(&r, dx, dy);
      return r;
    }
    auto width = [&](int wanted) { return std::clamp(wanted, static_cast<int>(mmi.ptMinTrackSize.x), static_cast<int>(mmi.ptMaxTrackSize.x)); };
    auto height = [&](int wanted) { return std::clamp(wanted, static_cast<int>(mmi.ptMinTrackSize.y), static_cast<int>(mmi.ptMaxTrackSize.y)); };
    if (left) r.left = r.right - width(start.right - start.left - dx);
    if (right) r.right = r.left + width(start.right - start.left + dx);
    if (top) r.top = r.bottom - height(start.bottom - start.top - dy);
    if (bottom) r.bottom = r.top + height(start.bottom - start.top + dy);
    return r;
  };
  auto placeAt = [&](const RECT& r) {
    Window* now = Find(hwnd);
    if (now == nullptr || EqualRect(&now->rect, &r)) return;
    SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  SetCapture(hwnd);
  MSG m;
  while (NextTrackingMessage(hwnd, &m)) {
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONUP) {
      placeAt(rectFor(m.pt));
      if (m.message == WM_LBUTTONUP) break;
      continue;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      placeAt(start);
      break;
    }
    if (m.message == WM_LBUTTONDOWN) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace pw::detail
