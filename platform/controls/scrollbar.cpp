// Window scroll bars: their values, their look in the frame and the
// tracking of a press.
#include "platform/controls/scrollbar.h"

#include <algorithm>

#include "platform/core/gdi.h"
#include "platform/controls/glyphs.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/state.h"

namespace pw {

using namespace detail;

namespace {

// Both the thickness of a bar and the length of each arrow button; also the thumb's length when no
// page is set.
constexpr int kArrow = 16;
constexpr int kMinThumb = 8;

// SB_CTL and SB_BOTH give null, since the value indexes the window's scroll array directly. The
// pointer lies inside the Window, so it must not be kept across a call that can destroy the
// window.
ScrollBar* BarOf(HWND hwnd, int bar) {
  Window* w = Find(hwnd);
  if (w == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return nullptr;
  return &w->scroll[bar];
}

// The highest position that still shows a full page: 0..99 with page 10 gives 99 - 9 = 90. Page 0
// or 1 gives max itself, and a page larger than the span is cut to it, which gives min.
int MaxPos(const ScrollBar& b) {
  int span = b.max - b.min + 1;
  int page = static_cast<int>(std::min<UINT>(b.page, static_cast<UINT>(std::max(span, 0))));
  return std::max(b.min, b.max - std::max(page - 1, 0));
}

// MaxPos never answers less than min, as std::clamp requires of its bounds.
void Clamp(ScrollBar& b) { b.pos = std::clamp(b.pos, b.min, MaxPos(b)); }

// The bar's rectangle in window coordinates (empty when not shown).
RECT BarRect(const Window& w, int bar) {
  RECT in = NonClientInsets(w);
  int width = w.rect.right - w.rect.left;
  int height = w.rect.bottom - w.rect.top;
  // The bar starts at the inner edge of the inset: a window 200 wide with a right inset of 20 has
  // it from 180 to 196.
  if (bar == SB_VERT) {
    if (!(w.style & WS_VSCROLL)) return RECT{};
    int left = width - in.right;
    return RECT{left, in.top, left + kArrow, height - in.bottom};
  }
  if (!(w.style & WS_HSCROLL)) return RECT{};
  int top = height - in.bottom;
  return RECT{in.left, top, width - in.right, top + kArrow};
}

struct Parts {
  int length = 0;      // along the bar
  int thumbStart = 0;  // from the bar's start
  int thumbSize = 0;
};

// Turns range, page and position into pixels. For length 132, range 0..99, page 10 and position
// 45, the track is 100, the thumb 100 * 10 / 100 = 10, and its start 16 + 90 * 45 / 90 = 61.
// PaintScrollBars and TrackScrollBar both use it, so what is drawn is also what a press hits.
Parts Measure(const ScrollBar& b, const RECT& r, int bar) {
  Parts p;
  p.length = bar == SB_VERT ? r.bottom - r.top : r.right - r.left;
  int track = p.length - 2 * kArrow;
  int span = b.max - b.min + 1;
  // A thumbSize left at 0 means there is no thumb to draw or to grab.
  if (track <= 0 || span <= 0) return p;
  // The product is formed in long long because track times page can exceed an int.
  p.thumbSize = b.page == 0 ? kArrow : std::max(kMinThumb, static_cast<int>(static_cast<long long>(track) * b.page / span));
  p.thumbSize = std::min(p.thumbSize, track);
  int range = MaxPos(b) - b.min;
  // During a drag the thumb follows the pointer through trackPos, while pos waits for the window
  // to set it.
  int pos = b.tracking ? b.trackPos : b.pos;
  p.thumbStart = kArrow + (range > 0 ? static_cast<int>(static_cast<long long>(track - p.thumbSize) * (pos - b.min) / range) : 0);
  return p;
}

void Redraw(HWND hwnd) {
  Window* w = Find(hwnd);
  if (w != nullptr) InvalidateFrame(hwnd);
}

}  // namespace

void detail::PaintScrollBars(HWND hwnd, HDC dc) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  for (int bar : {SB_HORZ, SB_VERT}) {
    RECT r = BarRect(*w, bar);
    if (IsRectEmpty(&r)) continue;
    FillRect(dc, &r, GetSysColorBrush(COLOR_SCROLLBAR));
    Parts p = Measure(w->scroll[bar], r, bar);
    auto along = [&](int from, int to) {
      return bar == SB_VERT ? RECT{r.left, r.top + from, r.right, r.top + to}
                            : RECT{r.left + from, r.top, r.left + to, r.bottom};
    };
    // On a bar shorter than two arrows the buttons overlap instead of leaving the bar: length 20
    // gives 0..16 and 4..20.
    RECT first = along(0, std::min(kArrow, p.length));
    RECT last = along(std::max(0, p.length - kArrow), p.length);
    // The arrows grey out when there is nothing to scroll.
    COLORREF arrow = GetSysColor(MaxPos(w->scroll[bar]) > w->scroll[bar].min ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    Glyph glyphs[2] = {bar == SB_VERT ? Glyph::kArrowUp : Glyph::kArrowLeft,
                       bar == SB_VERT ? Glyph::kArrowDown : Glyph::kArrowRight};
    int i = 0;
    for (RECT a : {first, last}) {
      FillRect(dc, &a, GetSysColorBrush(COLOR_BTNFACE));
      FrameRect(dc, &a, GetSysColorBrush(COLOR_BTNSHADOW));
      DrawGlyph(dc, glyphs[i++], a, arrow);
    }
    if (p.thumbSize > 0) {
      RECT thumb = along(p.thumbStart, p.thumbStart + p.thumbSize);
      FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
      FrameRect(dc, &thumb, GetSysColorBrush(COLOR_BTNSHADOW));
    }
  }
}

// Handles one whole press in its own message loop and returns when it is over. Each sent message
// may run code that destroys the window, so after the first send the Window is looked up again and
// w is no longer used.
void detail::TrackScrollBar(HWND hwnd, LRESULT hit, POINT screen) {
  Window* w = Find(hwnd);
  if (w == nullptr) return;
  int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  RECT r = BarRect(*w, bar);
  POINT origin = WindowOriginOnScreen(*w);
  auto offsetAlong = [&](POINT p) { return bar == SB_VERT ? p.y - origin.y - r.top : p.x - origin.x - r.left; };
  Parts parts = Measure(w->scroll[bar], r, bar);
  int at = offsetAlong(screen);
  bool thumb = parts.thumbSize > 0 && at >= parts.thumbStart && at < parts.thumbStart + parts.thumbSize;
  // The order of the tests matters: arrows win over the thumb, and the thumb over the track. With
  // length 132 and the thumb at 61..71, offset 5 is SB_LINEUP, 120 SB_LINEDOWN, 65 the thumb, 30
  // SB_PAGEUP and 90 SB_PAGEDOWN.
  WORD code = at < kArrow                         ? SB_LINEUP
              : at >= parts.length - kArrow       ? SB_LINEDOWN
              : thumb                             ? SB_THUMBTRACK
              : at < parts.thumbStart             ? SB_PAGEUP
                                                  : SB_PAGEDOWN;
  // The distance from the thumb's start to the pointer. Subtracting it from later offsets keeps
  // the thumb from jumping to the pointer on the first move.
  int grab = at - parts.thumbStart;
  SetCapture(hwnd);
  auto send = [&](WORD c, int pos) { Send(hwnd, msg, MAKEWPARAM(c, pos), 0); };
  if (thumb) {
    w->scroll[bar].tracking = true;
    w->scroll[bar].trackPos = w->scroll[bar].pos;
  } else {
    send(code, 0);
  }
  std::int64_t repeatAt = Now() + 400;
  // Runs until the button comes up, the window goes or the capture moves.
  while (IsWindow(hwnd) && GetCapture() == hwnd) {
    MSG m;
    if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
      // A held thumb has nothing to repeat, so it waits for input without a time limit.
      WaitResult wr = WaitForInput(thumb ? kForever : repeatAt);
      if (wr == WaitResult::kFailed) break;
      if (wr == WaitResult::kTimeout && !thumb) {
        send(code, 0);
        repeatAt = Now() + 50;
      }
      continue;
    }
    if (m.message == WM_LBUTTONUP) break;
    if (m.message == WM_MOUSEMOVE && thumb) {
      Window* now = Find(hwnd);
      if (now == nullptr) break;
      ScrollBar& b = now->scroll[bar];
      Parts p = Measure(b, r, bar);
      int track = p.length - 2 * kArrow - p.thumbSize;
      POINT pt{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
      // Mouse messages carry client coordinates, while offsetAlong expects screen ones.
      ClientToScreen(hwnd, &pt);
      int start = offsetAlong(pt) - grab - kArrow;
      int range = MaxPos(b) - b.min;
      // The reverse of Measure, rounded to the nearest position by adding half the track: track
      // 90, range 45 and start 31 give (1395 + 45) / 90 = 16. Clamping start holds the thumb at an
      // end when the pointer goes beyond it.
      int pos = track > 0 ? b.min + static_cast<int>((static_cast<long long>(std::clamp(start, 0, track)) * range + track / 2) / track)
                          : b.min;
      if (pos != b.trackPos) {
        // Stored before the send, so that a handler asking for SIF_TRACKPOS already gets the new
        // value.
        b.trackPos = pos;
        Redraw(hwnd);
        send(SB_THUMBTRACK, pos);
      }
      continue;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
    // Moves and further presses are dropped here, so the window does not take them for its own
    // while the bar is held.
    if (m.message == WM_MOUSEMOVE || m.message == WM_LBUTTONDOWN) continue;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  // Another window may have taken the capture, which must then stay with it.
  if (GetCapture() == hwnd) ReleaseCapture();
  Window* now = Find(hwnd);
  if (now == nullptr) return;
  if (thumb) {
    // Tracking ends before the last message, so the redraw below places the thumb by pos. If the
    // window did not take over the position, the thumb goes back to where it was.
    now->scroll[bar].tracking = false;
    send(SB_THUMBPOSITION, now->scroll[bar].trackPos);
    Redraw(hwnd);
  }
  if (IsWindow(hwnd)) send(SB_ENDSCROLL, 0);
}

int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw) {
  ScrollBar* b = BarOf(hwnd, bar);
  if (b == nullptr || info == nullptr) return 0;
  if (info->fMask & SIF_RANGE) {
    b->min = info->nMin;
    b->max = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE) b->page = info->nPage;
  if (info->fMask & SIF_POS) b->pos = info->nPos;
  // Clamping comes after all fields are stored, so a new position is judged by the new range and
  // page. It also runs without SIF_POS: with range 0..99 and position 95, setting page 10 moves
  // the position to 90.
  Clamp(*b);
  if (redraw) Redraw(hwnd);
  return b->pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info) {
  ScrollBar* b = BarOf(hwnd, bar);
  if (b == nullptr || info == nullptr) return FALSE;
  if (info->fMask & SIF_RANGE) {
    info->nMin = b->min;
    info->nMax = b->max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = b->page;
  if (info->fMask & SIF_POS) info->nPos = b->pos;
  // Gives the full int during a drag, whereas the high word of SB_THUMBTRACK carries just 16 bits.
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = b->tracking ? b->trackPos : b->pos;
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  ScrollBar* b = BarOf(hwnd, bar);
  if (b == nullptr) return 0;
  int old = b->pos;
  b->pos = pos;
  Clamp(*b);
  if (redraw) Redraw(hwnd);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  ScrollBar* b = BarOf(hwnd, bar);
  return b != nullptr ? b->pos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE;
  info.nMin = min;
  info.nMax = max;
  // Checked here because the 0 that SetScrollInfo answers for a missing bar could also be a real
  // position.
  if (BarOf(hwnd, bar) == nullptr) return FALSE;
  SetScrollInfo(hwnd, bar, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* min, int* max) {
  ScrollBar* b = BarOf(hwnd, bar);
  if (b == nullptr) return FALSE;
  if (min != nullptr) *min = b->min;
  if (max != nullptr) *max = b->max;
  return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  Window* w = Find(hwnd);
  if (w == nullptr) return FALSE;
  DWORD bits = bar == SB_HORZ ? WS_HSCROLL : bar == SB_VERT ? WS_VSCROLL : bar == SB_BOTH ? (WS_HSCROLL | WS_VSCROLL) : 0;
  if (bits == 0) return FALSE;
  DWORD style = show ? (w->style | bits) : (w->style & ~bits);
  if (style == w->style) return TRUE;
  SetWindowLongW(hwnd, GWL_STYLE, static_cast<LONG>(style));
  // Position, size and order stay as they are; SWP_FRAMECHANGED has the frame worked out again,
  // which the style change alone does not do.
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

}  // namespace pw
