// Bubble help: the shared state machine on its 200 ms timer, placement
// near the pointer, and painting.
#include "toolkit/controls/tk_bubble.h"

#include <algorithm>

#include "platform/core/dc_guards.h"
#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_colours.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"

namespace {

// Keeps one shared record for all bubbles, so at most one bubble is active at a time.
// tk_BubbleTrack reacts to the pointer entering or leaving a control, picks the active bubble and
// starts the wait; from then on Tick moves the state along by pointer position and tick count.
// State changes go through tk_SetBubbleState, which also runs the timer: it exists only while the
// state is not idle. Going idle clears the active bubble, so a caller sets that pointer before
// entering another state. Showing and painting share one font, made on the first attach and freed
// by tk_ForgetBubbles.
struct Bubbles {
  int state = TK_BUBBLE_IDLE;
  BubbleHelp* active = nullptr;
  int ticks = 0;
  pw::UINT_PTR timer = 0;
  bool footer_shown = false;
  pw::HFONT font = nullptr;
};

Bubbles& B() {
  static Bubbles b;
  return b;
}

int Colour(const char* name) {
  int index = 0;
  tk_ColourIndex(WString(name), index);
  return index;
}

// Whether the pointer is strictly inside the window's rectangle.
bool Inside(pw::HWND h) {
  pw::RECT r;
  pw::POINT p;
  if (h == nullptr || !pw::GetWindowRect(h, &r) || !pw::GetCursorPos(&p)) return false;
  // With left 10 and right 20, x counts as inside from 11 to 18. The test is pure geometry, so
  // another window lying over the owner does not change the answer.
  return p.x > r.left && p.x < r.right - 1 && p.y > r.top && p.y < r.bottom - 1;
}

bool OwnerShown(pw::HWND h) { return h != nullptr && pw::IsWindowVisible(h); }

void Hide(BubbleHelp* b) {
  if (b != nullptr) b->HideBubble();
}

// The count goes up before it is tested, so at 200 ms a tick the bubble appears after about 1 s (5
// ticks), stays for about 10 s (50), and the grace time after leaving lasts about 0.8 s (4).
void Tick(pw::HWND, pw::UINT, pw::UINT_PTR, pw::DWORD) {
  Bubbles& s = B();
  ++s.ticks;
  BubbleHelp* b = s.active;
  // Without an active bubble there is nothing to drive; going idle also kills the timer that
  // called this.
  if (b == nullptr) {
    tk_SetBubbleState(TK_BUBBLE_IDLE);
    return;
  }
  bool here = Inside(b->owner) && OwnerShown(b->owner);
  int next = s.state;
  switch (s.state) {
    case TK_BUBBLE_WAITING:
      if (!here) {
        Hide(b);
        next = TK_BUBBLE_IDLE;
      } else if (s.ticks >= 5) {
        b->ShowBubble();
        next = TK_BUBBLE_SHOWN;
      }
      break;
    case TK_BUBBLE_SHOWN:
      if (s.ticks >= 50) {
        Hide(b);
        next = TK_BUBBLE_EXPIRED;
      } else if (!here) {
        Hide(b);
        next = TK_BUBBLE_LEFT;
      }
      break;
    // Resting on the control keeps this state for as long as it takes; only leaving ends it, which
    // is what stops the same bubble from coming straight back.
    case TK_BUBBLE_EXPIRED:
      if (!here) {
        Hide(b);
        next = TK_BUBBLE_LEFT;
      }
      break;
    case TK_BUBBLE_LEFT:
      if (s.ticks >= 4) {
        Hide(b);
        next = TK_BUBBLE_IDLE;
      }
      break;
    default:
      Hide(b);
      next = TK_BUBBLE_IDLE;
      break;
  }
  // Only the expired state can last this long, as the others end at 5, 50 and 4 ticks. Hiding
  // again is harmless, since HideBubble touches the footer only while its flag is set.
  if (s.ticks > 200) Hide(b);
  // A change of state starts the count again.
  if (next != s.state) tk_SetBubbleState(next);
}

pw::LRESULT BubbleProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  if (m == pw::WM_PAINT) {
    ToolkitWindow* object = ToolkitWindow::FromWindow(h);
    if (object != nullptr) object->Paint();
  }
  // The default procedure also gets WM_PAINT: when Paint returned without painting, it validates
  // the window, which would otherwise be asked to paint again and again.
  return pw::DefWindowProcW(h, m, w, l);
}

}  // namespace

BubbleHelp::BubbleHelp(pw::HWND window, pw::HWND owner_window, FrameWindow* frame_window, const WString& help_text,
                       const WString& footer_text)
    : ToolkitWindow(window, nullptr), frame(frame_window), owner(owner_window) {
  help.Assign(help_text);
  footer.Assign(footer_text);
}

BubbleHelp::~BubbleHelp() {
  // The timer holds a plain pointer to the active bubble, so it must be dropped before the object
  // goes, or the next Tick would use freed memory.
  if (B().active == this) {
    HideBubble();
    tk_SetBubbleState(TK_BUBBLE_IDLE);
  }
}

void BubbleHelp::ShowBubble() {
  if (!tk_ApplicationActive()) return;
  if (!help.View().empty() && window_ != nullptr) {
    std::u16string text = tk_Widen(help);
    pw::SIZE size{0, 0};
    if (pw::WindowDC dc(window_); dc != nullptr) {
      // The text must be measured in the font Paint selects, or the box would not fit it. The
      // selection is declared after the DC, so the old font is back before the DC is released.
      pw::Selection font(dc, B().font);
      pw::GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    }
    // Leaves 3 pixels left and right and 2 above and below, matching the 3, 2 text origin in
    // Paint: a text of 80 x 14 gives a window of 86 x 18.
    int w = size.cx + 6, h = size.cy + 4;
    pw::POINT corner{0, 0};
    pw::RECT client{0, 0, 0, 0};
    pw::GetClientRect(owner, &client);
    pw::ClientToScreen(owner, &corner);
    pw::POINT p{0, 0};
    pw::GetCursorPos(&p);
    int x = std::max(corner.x + 3, p.x + 16);
    // Pulls the bubble back from the right screen edge: on a screen 1920 wide, a bubble of 100
    // with the pointer at 1900 moves from 1916 to 1820.
    x = std::min(x, pw::GetSystemMetrics(pw::SM_CXSCREEN) - w);
    // Starts below the owner's client area, so the control stays visible: client top 200, height
    // 24 and pointer at 210 give max(227, 213) = 227.
    int y = std::max(corner.y + client.bottom + 3, p.y + 3);
    pw::MoveWindow(window_, x, y, w, h, pw::TRUE);
    // Shown without activation, so the keyboard focus stays where the user is typing.
    pw::ShowWindow(window_, pw::SW_SHOWNOACTIVATE);
    pw::SetWindowPos(window_, pw::HWND_TOP, 0, 0, 0, 0, pw::SWP_NOMOVE | pw::SWP_NOSIZE | pw::SWP_NOACTIVATE);
    pw::InvalidateRect(window_, nullptr, pw::TRUE);
    pw::UpdateWindow(window_);
  }
  if (!footer.View().empty() && frame != nullptr) {
    tk_SetFooterTexts(frame, footer, WString(""));
    B().footer_shown = true;
  }
}

void BubbleHelp::HideBubble() {
  if (window_ != nullptr) pw::ShowWindow(window_, pw::SW_HIDE);
  // The flag limits the clearing to a footer a bubble has written; repeated hides would otherwise
  // wipe other footer texts.
  if (B().footer_shown && frame != nullptr) {
    tk_SetFooterTexts(frame, WString(" "), WString(""));
    B().footer_shown = false;
  }
}

void BubbleHelp::Paint() {
  if (help.View().empty() || window_ == nullptr) return;
  pw::PaintScope dc(window_);
  if (dc != nullptr) {
    pw::RECT r;
    pw::GetClientRect(window_, &r);
    int background = Colour("sysinfobk");
    pw::Selection brush(dc, tk_GetBrush(background));
    pw::Rectangle(dc, r.left, r.top, r.right, r.bottom);
    pw::SetBkColor(dc, tk_ColourValue(background));
    pw::SetTextColor(dc, tk_ColourValue(Colour("sysinfotext")));
    pw::SetBkMode(dc, pw::TRANSPARENT);
    pw::Selection font(dc, B().font);
    std::u16string text = tk_Widen(help);
    pw::TextOutW(dc, 3, 2, text.c_str(), static_cast<int>(text.size()));
  }
}

BubbleHelp* tk_AttachBubbleHelp(ToolkitView* view, const WString& help, const WString& footer) {
  if (view == nullptr || view->window() == nullptr) return nullptr;
  Bubbles& s = B();
  if (s.font == nullptr) {
    pw::WindowDC screen(nullptr);
    int per_inch = screen != nullptr ? pw::GetDeviceCaps(screen, pw::LOGPIXELSY) : 96;
    // A negative height asks for the character height, not the cell height. At 96 pixels per inch,
    // 8 * 96 / 72 gives 10 in integer arithmetic.
    s.font = pw::CreateFontW(-(8 * per_inch / 72), 0, 0, 0, 100, 0, 0, 0, 0, 0, 0, 0, 0, u"Arial");
  }
  pw::HWND top = pw::GetAncestor(view->window(), pw::GA_ROOT);
  pw::HWND window = pw::CreateWindowExW(0, u"TooltipClass", u"", pw::WS_POPUP, 0, 0, 0, 0, top, nullptr,
                                        tk_State().instance, nullptr);
  if (window == nullptr) return nullptr;
  pw::SetWindowLongPtrW(window, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(BubbleProc));
  pw::HWND parent = pw::GetParent(view->window());
  pw::HWND frame_window = parent != nullptr ? static_cast<pw::HWND>(pw::GetPropW(parent, u"Owner")) : nullptr;
  // A missing "Owner" property or a window of another kind gives a null frame; the bubble then
  // works without its footer text.
  auto* frame = dynamic_cast<FrameWindow*>(ToolkitWindow::FromWindow(frame_window));
  auto* bubble = new BubbleHelp(window, view->window(), frame, help, footer);
  view->SetBubble(bubble);
  return bubble;
}

void tk_BubbleTrack(BubbleHelp* bubble, int entering) {
  if (bubble == nullptr) return;
  Bubbles& s = B();
  if (!entering) {
    bubble->HideBubble();
    tk_SetBubbleState(TK_BUBBLE_IDLE);
    return;
  }
  bool here = Inside(bubble->owner);
  // An enter report while waiting, shown or expired changes nothing, so repeated reports do not
  // restart the count.
  if (s.state == TK_BUBBLE_IDLE) {
    if (here) {
      s.active = bubble;
      tk_SetBubbleState(TK_BUBBLE_WAITING);
    }
  } else if (s.state == TK_BUBBLE_LEFT) {
    Hide(s.active);
    if (here) {
      s.active = bubble;
      // Within the grace time the next control skips the 5-tick wait. The state is set first,
      // which starts the 50 ticks of display from zero.
      tk_SetBubbleState(TK_BUBBLE_SHOWN);
      bubble->ShowBubble();
    }
  }
}

void tk_SetBubbleState(int state) {
  Bubbles& s = B();
  // Each call restarts the count, even for the state already set, while a running timer is kept
  // and not doubled.
  if (state != TK_BUBBLE_IDLE) {
    if (s.timer == 0) s.timer = pw::SetTimer(nullptr, 0, 200, Tick);
    s.ticks = 0;
    s.state = state;
    return;
  }
  if (s.timer != 0) pw::KillTimer(nullptr, s.timer);
  s.active = nullptr;
  s.ticks = 0;
  s.timer = 0;
  s.state = TK_BUBBLE_IDLE;
}

int tk_BubbleState() { return B().state; }
BubbleHelp* tk_ActiveBubble() { return B().active; }

void tk_BubbleKeyPressed() {
  Bubbles& s = B();
  if (s.active == nullptr) return;
  s.active->HideBubble();
  // A key during the wait also ends here, so a bubble not yet shown is suppressed until the
  // pointer leaves.
  tk_SetBubbleState(TK_BUBBLE_EXPIRED);
}

void tk_ForgetBubbles() {
  Bubbles& s = B();
  if (s.timer != 0) pw::KillTimer(nullptr, s.timer);
  if (s.font != nullptr) pw::DeleteObject(s.font);
  // The null font in the fresh record makes the next tk_AttachBubbleHelp create a new one.
  s = Bubbles{};
}
