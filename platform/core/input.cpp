// Input fed at screen points, resolved into mouse and key messages when a
// message loop takes it; key state and cursors.
#include "platform/core/input.h"

#include <cstdlib>

#include "platform/core/message.h"
#include "platform/core/state.h"
#include "platform/core/window.h"

namespace pw {

using namespace detail;

namespace {

constexpr int kDoubleClickMs = 500;
constexpr int kDoubleClickDistance = 4;

// Stamps the time of feeding, not of resolving. Double clicks are judged by this time, so a slow
// message loop does not stretch the gap between two presses.
void Feed(RawInput in) {
  in.time = Now();
  St().raw.push_back(in);
}

void FeedMouse(RawInput::Kind kind, int x, int y, int button, HWND shownTop = nullptr) {
  RawInput in;
  in.kind = kind;
  in.pt = POINT{x, y};
  in.button = button;
  in.shownTop = shownTop;
  Feed(in);
}

void FeedKey(RawInput::Kind kind, int vk, bool extended) {
  RawInput in;
  in.kind = kind;
  in.vk = vk;
  in.extended = extended;
  Feed(in);
}

// Buttons count 0 left, 1 right, 2 middle, the same order as the message tables in ResolveButton.
int ButtonVk(int button) { return button == 0 ? VK_LBUTTON : button == 1 ? VK_RBUTTON : VK_MBUTTON; }

// In each key byte 0x80 means held down and 0x01 is the toggle.
bool Down(int vk) { return (St().keys[static_cast<size_t>(vk)] & 0x80) != 0; }

WPARAM MouseKeyBits() {
  WPARAM bits = 0;
  if (Down(VK_LBUTTON)) bits |= MK_LBUTTON;
  if (Down(VK_RBUTTON)) bits |= MK_RBUTTON;
  if (Down(VK_MBUTTON)) bits |= MK_MBUTTON;
  if (Down(VK_SHIFT)) bits |= MK_SHIFT;
  if (Down(VK_CONTROL)) bits |= MK_CONTROL;
  return bits;
}

// The message keeps the time and screen point of the original event, not those of the moment it is
// resolved.
void Queue(HWND hwnd, UINT msg, WPARAM w, LPARAM l, const RawInput& in) {
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = w;
  m.lParam = l;
  m.time = static_cast<DWORD>(in.time);
  m.pt = in.pt;
  St().input.push_back(m);
}

// The window a mouse event goes to and where in it: the capture window
// (always its client area), else the deepest window under the point, asked
// for its hit-test code. Null when nothing may have it.
HWND MouseTarget(const RawInput& in, LRESULT* hit) {
  State& s = St();
  // With a capture window there is no search and no WM_NCHITTEST; it gets the event even when the
  // point lies outside it.
  if (Find(s.capture) != nullptr) {
    *hit = HTCLIENT;
    return s.capture;
  }
  bool blocked = false;
  HWND target = DeepestAt(in.pt, &blocked, in.shownTop);
  if (target == nullptr || blocked) return nullptr;
  *hit = Send(target, WM_NCHITTEST, 0, MAKELPARAM(in.pt.x, in.pt.y));
  // The hit-test handler may destroy the window, so it is checked again before the code is trusted
  // to have a target.
  if (Find(target) == nullptr || *hit == HTNOWHERE || *hit == HTTRANSPARENT || *hit == HTERROR) return nullptr;
  return target;
}

// Client messages carry key bits and client coordinates; non-client ones carry the hit-test code
// and screen coordinates.
void QueueMouse(HWND target, LRESULT hit, UINT clientMsg, UINT ncMsg, WPARAM keys, const RawInput& in) {
  if (hit == HTCLIENT) {
    POINT p = in.pt;
    ScreenToClient(target, &p);
    Queue(target, clientMsg, keys, MAKELPARAM(p.x, p.y), in);
  } else {
    Queue(target, ncMsg, static_cast<WPARAM>(hit), MAKELPARAM(in.pt.x, in.pt.y), in);
  }
}

void ResolveMove(const RawInput& in) {
  State& s = St();
  s.cursorPos = in.pt;
  LRESULT hit = HTNOWHERE;
  HWND target = MouseTarget(in, &hit);
  if (target == nullptr) return;
  // During a capture the cursor is left as the capturing window set it, so no WM_SETCURSOR is
  // sent.
  if (Find(s.capture) == nullptr) {
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<int>(hit), WM_MOUSEMOVE));
    if (Find(target) == nullptr) return;
  }
  s.mouseWindow = target;
  QueueMouse(target, hit, WM_MOUSEMOVE, WM_NCMOUSEMOVE, MouseKeyBits(), in);
}

void ResolveButton(const RawInput& in, bool press) {
  static constexpr UINT kDown[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static constexpr UINT kUp[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static constexpr UINT kDouble[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  static constexpr UINT kNcDown[] = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCMBUTTONDOWN};
  static constexpr UINT kNcUp[] = {WM_NCLBUTTONUP, WM_NCRBUTTONUP, WM_NCMBUTTONUP};
  static constexpr UINT kNcDouble[] = {WM_NCLBUTTONDBLCLK, WM_NCRBUTTONDBLCLK, WM_NCMBUTTONDBLCLK};
  State& s = St();
  s.cursorPos = in.pt;
  int b = in.button;
  // The button state changes before anything else, so it stays right even if no window takes the
  // event. It also means that a press includes its own MK_ bit in MouseKeyBits and a release does
  // not.
  if (press) {
    s.keys[static_cast<size_t>(ButtonVk(b))] |= 0x80;
  } else {
    s.keys[static_cast<size_t>(ButtonVk(b))] &= 0x7F;
  }
  LRESULT hit = HTNOWHERE;
  HWND target = MouseTarget(in, &hit);
  if (target == nullptr) return;
  // A release neither activates nor changes the cursor, and leaves the double-click record alone.
  if (!press) {
    QueueMouse(target, hit, kUp[b], kNcUp[b], MouseKeyBits(), in);
    return;
  }
  bool captured = Find(s.capture) != nullptr;
  if (!captured) {
    HWND top = TopLevelOf(target);
    // Activation happens before the press is queued, so the window is already active when it
    // handles the click. These handlers may destroy the target, hence the checks after each step.
    if (top != s.active) {
      Send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top), MAKELPARAM(static_cast<int>(hit), kDown[b]));
      ActivateWindow(top, WA_CLICKACTIVE);
      if (Find(target) == nullptr) return;
    }
    Send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(static_cast<int>(hit), kDown[b]));
    if (Find(target) == nullptr) return;
  }
  // Presses at 1000 ms and 1400 ms, at (10, 10) and (13, 12), make a double click: 400 is within
  // 500, and 3 and 2 are within 4. A third quick press is a plain one because the one before was
  // already double; a fourth may pair with the third.
  bool isDouble = !s.clickWasDouble && s.clickWindow == target && s.clickButton == b &&
                  in.time - s.clickTime <= kDoubleClickMs &&
                  std::abs(in.pt.x - s.clickPoint.x) <= kDoubleClickDistance &&
                  std::abs(in.pt.y - s.clickPoint.y) <= kDoubleClickDistance;
  // Recorded for presses under capture too, so that the next press is compared with the latest
  // one.
  s.clickWindow = target;
  s.clickButton = b;
  s.clickTime = in.time;
  s.clickPoint = in.pt;
  s.clickWasDouble = isDouble;
  if (!captured) {
    // Each child from the pressed one up tells its parent, where the
    // parent wants to know (an MDI client activates the child frame).
    for (HWND h = target; h != nullptr;) {
      Window* c = Find(h);
      // The climb ends at the first window that has no parent, is not a child, or asks not to
      // notify. A window destroyed by a handler ends it as well.
      if (c == nullptr || c->parent == nullptr || !(c->style & WS_CHILD) || (c->exStyle & WS_EX_NOPARENTNOTIFY)) break;
      HWND parent = c->parent;
      POINT p = in.pt;
      ScreenToClient(parent, &p);
      Send(parent, WM_PARENTNOTIFY, MAKEWPARAM(kDown[b], 0), MAKELPARAM(p.x, p.y));
      h = parent;
    }
    if (Find(target) == nullptr) return;
  }
  UINT clientMsg = kDown[b];
  // Client double clicks go only to classes with CS_DBLCLKS; others hear a second plain press.
  // Non-client double clicks are sent whatever the class says.
  if (isDouble && (Find(target)->cls->style & CS_DBLCLKS)) clientMsg = kDouble[b];
  QueueMouse(target, hit, clientMsg, isDouble ? kNcDouble[b] : kNcDown[b], MouseKeyBits(), in);
}

void ResolveWheel(const RawInput& in) {
  State& s = St();
  // The wheel goes to the focus window, else the active one, not to the window under the pointer.
  // The point stays in screen coordinates.
  HWND target = Find(s.focus) != nullptr ? s.focus : (Find(s.active) != nullptr ? s.active : nullptr);
  if (target == nullptr) return;
  Queue(target, in.kind == RawInput::kHWheel ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL, MAKEWPARAM(static_cast<int>(MouseKeyBits()), in.wheel), MAKELPARAM(in.pt.x, in.pt.y), in);
}

void ResolveKey(const RawInput& in, bool press) {
  State& s = St();
  auto& key = s.keys[static_cast<size_t>(in.vk & 0xFF)];
  bool wasDown = (key & 0x80) != 0;
  if (press) {
    // Auto-repeat sends further presses without a release, and these must not flip the toggle
    // again.
    if (!wasDown) key ^= 0x01;  // the toggle flips on each new press
    key |= 0x80;
  } else {
    key &= 0x7F;
  }
  // Read after the key's own change: pressing Alt already counts as Alt held, releasing it no
  // longer does. That is why the release of Alt needs its own clause below to become a system key.
  bool alt = Down(VK_MENU);
  bool ctrl = Down(VK_CONTROL);
  // Ctrl together with Alt gives ordinary keys, so Ctrl+Alt combinations can still produce
  // characters. F10 is a system key with or without Alt.
  bool sys = (alt && !ctrl) || in.vk == VK_F10 || (!press && in.vk == VK_MENU && !ctrl);
  HWND target = Find(s.focus) != nullptr ? s.focus : nullptr;
  if (target == nullptr) {
    // With no focus window the active window hears keys as system keys.
    target = Find(s.active) != nullptr ? s.active : nullptr;
    sys = true;
  }
  // A disabled window (the owner of a modal box) hears no keys.
  if (target == nullptr || !IsWindowEnabled(target) || !IsWindowEnabled(TopLevelOf(target))) return;
  // The low part is the repeat count of 1; bit 29 says Alt is held, bit 30 that the key was down
  // before, bit 31 that it is a release. A first Alt+A press gives 0x20000001 and its repeat
  // 0x60000001.
  LPARAM l = 1;
  if (in.extended) l |= KF_EXTENDED_BIT;
  if (alt) l |= LPARAM{1} << 29;
  if (wasDown) l |= LPARAM{1} << 30;
  if (!press) l |= (LPARAM{1} << 30) | (LPARAM{1} << 31);
  UINT msg = press ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  Queue(target, msg, static_cast<WPARAM>(in.vk), l, in);
}

// Text that no key translates into goes to where keys go, as a character.
void ResolveText(const RawInput& in) {
  State& s = St();
  // Unlike keys, text does not fall back to the active window: without a focus window it is
  // dropped.
  HWND target = Find(s.focus) != nullptr ? s.focus : nullptr;
  if (target == nullptr || !IsWindowEnabled(target) || !IsWindowEnabled(TopLevelOf(target))) return;
  Queue(target, WM_CHAR, in.text, 1, in);
}

}  // namespace

namespace detail {

// Resolves one event per call, against the focus, capture and windows as they are now, not as they
// were when it was fed. True means an event was taken, not that a message was queued: it may have
// found no target.
bool ResolveRawInput() {
  State& s = St();
  if (s.raw.empty()) return false;
  RawInput in = s.raw.front();
  // Removed before it is handled, because the handlers called on the way may run a message loop of
  // their own and take the next event.
  s.raw.pop_front();
  switch (in.kind) {
    case RawInput::kMove: ResolveMove(in); break;
    case RawInput::kButtonDown: ResolveButton(in, true); break;
    case RawInput::kButtonUp: ResolveButton(in, false); break;
    case RawInput::kWheel:
    case RawInput::kHWheel: ResolveWheel(in); break;
    case RawInput::kKeyDown: ResolveKey(in, true); break;
    case RawInput::kKeyUp: ResolveKey(in, false); break;
    case RawInput::kText: ResolveText(in); break;
  }
  return true;
}

}  // namespace detail

namespace input {

void MoveMouse(int x, int y) { FeedMouse(RawInput::kMove, x, y, 0); }
// Names the top-level window the motion arrived in, which spares DeepestAt the question to the
// backend.
void MoveMouseIn(HWND top, int x, int y) { FeedMouse(RawInput::kMove, x, y, 0, top); }
void Press(Button b, int x, int y) { FeedMouse(RawInput::kButtonDown, x, y, b); }
void Release(Button b, int x, int y) { FeedMouse(RawInput::kButtonUp, x, y, b); }

void Click(Button b, int x, int y) {
  Press(b, x, y);
  Release(b, x, y);
}

void Wheel(int delta, int x, int y) {
  RawInput in;
  in.kind = RawInput::kWheel;
  in.pt = POINT{x, y};
  in.wheel = delta;
  Feed(in);
}

void HWheel(int delta, int x, int y) {
  RawInput in;
  in.kind = RawInput::kHWheel;
  in.pt = POINT{x, y};
  in.wheel = delta;
  Feed(in);
}

void KeyDown(int vk, bool extended) { FeedKey(RawInput::kKeyDown, vk, extended); }
void KeyUp(int vk, bool extended) { FeedKey(RawInput::kKeyUp, vk, extended); }

void Key(int vk, bool extended) {
  KeyDown(vk, extended);
  KeyUp(vk, extended);
}

void Text(char16_t c) {
  RawInput in;
  in.kind = RawInput::kText;
  in.text = c;
  Feed(in);
}

void SwitchAway() {
  State& s = St();
  HWND old = GetActiveWindow();
  // Remembered before anything is sent, for SwitchBack. The old window hears of its deactivation
  // while it is still the active one; focus and active window are cleared afterwards.
  s.activeBeforeSwitch = old;
  if (old != nullptr) {
    Send(old, WM_NCACTIVATE, FALSE, 0);
    Send(old, WM_ACTIVATE, WA_INACTIVE, 0);
  }
  SetFocus(nullptr);
  s.active = nullptr;
  SetAppActive(false);
}

void SwitchBack() {
  State& s = St();
  SetAppActive(true);
  // Does nothing more when the remembered window was destroyed in the meantime.
  if (Find(s.activeBeforeSwitch) != nullptr) ActivateWindow(s.activeBeforeSwitch, WA_ACTIVE);
}

// Input waits in two stages: raw events not yet resolved, and messages resolved but not yet taken.
bool Pending() { return !St().raw.empty() || !St().input.empty(); }

}  // namespace input

SHORT GetKeyState(int vk) {
  BYTE k = St().keys[static_cast<size_t>(vk & 0xFF)];
  // Moves the down bit to the sign bit, so a held key reads as negative. A key both held and
  // toggled gives 0x8001.
  return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

// Reports the same resolved state as GetKeyState, so a key event still waiting in the raw queue
// does not show.
SHORT GetAsyncKeyState(int vk) { return GetKeyState(vk); }

BOOL GetKeyboardState(BYTE* state256) {
  if (state256 == nullptr) return FALSE;
  for (size_t i = 0; i < 256; ++i) state256[i] = St().keys[i];
  return TRUE;
}

BOOL SetKeyboardState(const BYTE* state256) {
  if (state256 == nullptr) return FALSE;
  // Keeps just the down and toggle bits, the two this layer works with.
  for (size_t i = 0; i < 256; ++i) St().keys[i] = state256[i] & 0x81;
  return TRUE;
}

int CursorId(HCURSOR cursor) {
  auto v = reinterpret_cast<std::uintptr_t>(cursor);
  // Anything outside the system cursor range, null included, becomes 0.
  return v >= static_cast<std::uintptr_t>(IDC_ARROW) && v <= static_cast<std::uintptr_t>(IDC_HELP) ? static_cast<int>(v) : 0;
}

HCURSOR LoadCursorW(HINSTANCE instance, const char16_t* name) {
  // Only the system's cursors exist; the program delivers no cursor files.
  if (instance != nullptr || !IS_INTRESOURCE(name)) return nullptr;
  static constexpr int kSystem[] = {IDC_ARROW,  IDC_IBEAM,   IDC_WAIT,   IDC_CROSS,  IDC_UPARROW,
                                    IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE, IDC_SIZENS, IDC_SIZEALL,
                                    IDC_NO,     IDC_APPSTARTING, IDC_HELP};
  int id = static_cast<int>(reinterpret_cast<std::uintptr_t>(name));
  // Matched against the list because the numbers between the first and last cursor id are not all
  // cursors.
  for (int k : kSystem) {
    if (k == id) return reinterpret_cast<HCURSOR>(static_cast<std::uintptr_t>(id));
  }
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  State& s = St();
  HCURSOR old = s.cursor;
  s.cursor = cursor;
  // The backend is told only when the cursor really changes, so repeated calls from WM_SETCURSOR
  // handlers cost nothing there.
  if (old != cursor) s.backend->SetCursor(CursorId(cursor));
  return old;
}

HCURSOR GetCursor() { return St().cursor; }

BOOL GetCursorPos(POINT* out) {
  if (out == nullptr) return FALSE;
  *out = St().cursorPos;
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  // Stored at once so that GetCursorPos agrees right away; the move fed next lets the windows hear
  // of it when a message loop takes it.
  St().cursorPos = POINT{x, y};
  input::MoveMouse(x, y);
  return TRUE;
}

}  // namespace pw
