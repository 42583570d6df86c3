// Focus, activation and capture.
//
// Order of a change of activation: the old active window gets
// WM_NCACTIVATE and WM_ACTIVATE (WA_INACTIVE); the focus leaves it
// (WM_KILLFOCUS); the new window rises to the top and gets WM_NCACTIVATE and
// WM_ACTIVATE, whose default handling gives it the focus. When the
// application itself becomes active or inactive every top-level window
// hears WM_ACTIVATEAPP first.
#include "platform/core/message.h"
#include "platform/core/state.h"
#include "platform/core/window.h"

namespace pw {

using namespace detail;

namespace detail {

void SetAppActive(bool active) {
  State& s = St();
  if (s.appActive == active) return;
  s.appActive = active;
  std::vector<HWND> tops = s.topLevels;
  for (HWND t : tops) Send(t, WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
}

HWND ActivateWindow(HWND top, WORD how) {
  State& s = St();
  top = TopLevelOf(top);
  Window* w = Find(top);
  if (w == nullptr || (w->style & WS_DISABLED)) return nullptr;
  HWND old = Find(s.active) != nullptr ? s.active : nullptr;
  if (old == top) {
    SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    return old;
  }
  SetAppActive(true);
  if (old != nullptr) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, IsIconic(old)), reinterpret_cast<LPARAM>(top));
  }
  if (Find(top) == nullptr) return nullptr;
  if (Find(s.focus) != nullptr && TopLevelOf(s.focus) != top) SetFocus(nullptr);
  s.active = top;
  SetWindowPos(top, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  Send(top, WM_NCACTIVATE, TRUE, 0);
  Send(top, WM_ACTIVATE, MAKEWPARAM(how, IsIconic(top)), reinterpret_cast<LPARAM>(old));
  return old;
}

void WindowGoing(HWND hwnd) {
  State& s = St();
  if (s.capture == hwnd || (s.capture != nullptr && IsChild(hwnd, s.capture))) ReleaseCapture();
  if (s.focus == hwnd || (s.focus != nullptr && IsChild(hwnd, s.focus))) SetFocus(nullptr);
  if (s.mouseWindow == hwnd || IsChild(hwnd, s.mouseWindow)) s.mouseWindow = nullptr;
  if (s.clickWindow == hwnd) s.clickWindow = nullptr;
  if (s.activeBeforeSwitch == hwnd) s.activeBeforeSwitch = nullptr;
  if (s.active != hwnd) return;
  // The owner takes over when it can; else the highest other shown window.
  Window* w = Find(hwnd);
  HWND next = nullptr;
  if (w != nullptr) {
    Window* owner = Find(w->owner);
    if (owner != nullptr && (owner->style & WS_VISIBLE) && !(owner->style & WS_DISABLED) && !owner->destroying)
      next = w->owner;
  }
  for (auto it = s.topLevels.rbegin(); next == nullptr && it != s.topLevels.rend(); ++it) {
    Window* o = Find(*it);
    if (*it != hwnd && o != nullptr && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED) && !o->destroying)
      next = *it;
  }
  if (next != nullptr) {
    ActivateWindow(next, WA_ACTIVE);
  } else {
    s.active = nullptr;
    Send(hwnd, WM_NCACTIVATE, FALSE, 0);
    Send(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
  }
}

}  // namespace detail

HWND SetFocus(HWND hwnd) {
  State& s = St();
  HWND old = Find(s.focus) != nullptr ? s.focus : nullptr;
  if (hwnd == nullptr) {
    s.previousFocus = old;
    s.focus = nullptr;
    if (old != nullptr) Send(old, WM_KILLFOCUS, 0, 0);
    return old;
  }
  Window* w = Find(hwnd);
  if (w == nullptr || (w->style & WS_DISABLED)) return nullptr;
  HWND top = TopLevelOf(hwnd);
  if (s.active != top) {
    // A window whose top-level cannot be activated (the disabled owner of a
    // modal box) does not take the focus: keys stay with the active window.
    if (ActivateWindow(top, WA_ACTIVE) == nullptr && s.active != top) return nullptr;
    if (Find(hwnd) == nullptr) return nullptr;
    old = Find(s.focus) != nullptr ? s.focus : nullptr;
  }
  if (old == hwnd) return old;
  if (old != nullptr) {
    Send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    if (Find(hwnd) == nullptr) return nullptr;
  }
  s.previousFocus = old;
  s.focus = hwnd;
  Send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(Find(old) ? old : nullptr), 0);
  return Find(old) ? old : nullptr;
}

HWND GetFocus() { return Find(St().focus) != nullptr ? St().focus : nullptr; }
HWND GetPreviousFocus() { return Find(St().previousFocus) != nullptr ? St().previousFocus : nullptr; }

HWND SetActiveWindow(HWND hwnd) { return ActivateWindow(hwnd, WA_ACTIVE); }

HWND GetActiveWindow() { return Find(St().active) != nullptr ? St().active : nullptr; }

BOOL SetForegroundWindow(HWND hwnd) {
  if (Find(hwnd) == nullptr) return FALSE;
  ActivateWindow(hwnd, WA_ACTIVE);
  return TRUE;
}

HWND GetForegroundWindow() { return GetActiveWindow(); }

HWND SetCapture(HWND hwnd) {
  State& s = St();
  HWND old = Find(s.capture) != nullptr ? s.capture : nullptr;
  if (Find(hwnd) == nullptr) return old;
  s.capture = hwnd;
  if (old != nullptr && old != hwnd) Send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  State& s = St();
  HWND old = s.capture;
  s.capture = nullptr;
  if (Find(old) != nullptr) Send(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() { return Find(St().capture) != nullptr ? St().capture : nullptr; }

}  // namespace pw
