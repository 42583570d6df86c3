// The message queue of the window thread: posting, sending, taking,
// dispatching and translating messages.
#include "platform/core/message.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/input.h"
#include "platform/core/state.h"

namespace pw {

using namespace detail;

namespace {

// A filter of -1 passes only thread messages, those with no window; null passes everything; a real
// window passes its own messages, not those of its children.
bool Matches(const MSG& m, HWND hwnd, UINT minMsg, UINT maxMsg) {
  if (hwnd == reinterpret_cast<HWND>(std::intptr_t{-1})) {
    if (m.hwnd != nullptr) return false;
  } else if (hwnd != nullptr && m.hwnd != hwnd) {
    return false;
  }
  // Only 0 with 0 means no range at all: 0 to 5 is a true range and lets through messages 0 to 5
  // alone.
  return (minMsg == 0 && maxMsg == 0) || (m.message >= minMsg && m.message <= maxMsg);
}

bool RangeHas(UINT msg, UINT minMsg, UINT maxMsg) {
  return (minMsg == 0 && maxMsg == 0) || (msg >= minMsg && msg <= maxMsg);
}

// Takes the first matching message of a queue; messages for windows that
// died since they were queued are dropped on the way.
bool TakeFrom(std::deque<MSG>& queue, HWND hwnd, UINT minMsg, UINT maxMsg, bool remove, MSG* out) {
  for (auto it = queue.begin(); it != queue.end();) {
    // Done even for a look without removal. erase gives the next position, so the loop must not
    // step on as well.
    if (it->hwnd != nullptr && Find(it->hwnd) == nullptr) {
      it = queue.erase(it);
      continue;
    }
    if (Matches(*it, hwnd, minMsg, maxMsg)) {
      *out = *it;
      if (remove) queue.erase(it);
      return true;
    }
    ++it;
  }
  return false;
}

// The timers a filtered wait can take; kForever when none.
std::int64_t NextMatchingTimer(HWND hwnd, UINT minMsg, UINT maxMsg) {
  if (!RangeHas(WM_TIMER, minMsg, maxMsg)) return kForever;
  std::int64_t next = kForever;
  for (const Timer& t : St().timers) {
    if (hwnd == nullptr || t.hwnd == hwnd ||
        (hwnd == reinterpret_cast<HWND>(std::intptr_t{-1}) && t.hwnd == nullptr))
      next = std::min(next, t.due);
  }
  return next;
}

// Typed characters of the US layout.
char16_t CharOfKey(int vk, bool shift, bool caps, bool ctrl, bool numLock) {
  // Letter key codes are the capitals, and Shift undoes Caps Lock: with both on, 65 becomes 97,
  // "a". With Ctrl the place in the alphabet counts, so Ctrl+C gives 3.
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<char16_t>(vk - 'A' + 1);
    return static_cast<char16_t>((shift != caps) ? vk : vk + 32);
  }
  // Stands before the digits and the table, so that Ctrl with a key not named here, Ctrl+1 say,
  // types nothing.
  if (ctrl) {
    if (vk == VK_RETURN) return 10;
    if (vk == VK_BACK) return 127;
    if (vk == VK_ESCAPE) return 27;
    if (vk == VK_OEM_4) return 27;
    if (vk == VK_OEM_5) return 28;
    if (vk == VK_OEM_6) return 29;
    return 0;
  }
  if (vk >= '0' && vk <= '9') {
    static constexpr char16_t kShifted[] = u")!@#$%^&*(";
    return shift ? kShifted[vk - '0'] : static_cast<char16_t>(vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9) return numLock ? static_cast<char16_t>(u'0' + vk - VK_NUMPAD0) : 0;
  struct Typed {
    int vk;
    char16_t plain;
    char16_t shifted;
  };
  static constexpr Typed kKeys[] = {
      {VK_SPACE, u' ', u' '},      {VK_RETURN, 13, 13},         {VK_TAB, 9, 9},
      {VK_BACK, 8, 8},             {VK_ESCAPE, 27, 27},         {VK_MULTIPLY, u'*', u'*'},
      {VK_ADD, u'+', u'+'},        {VK_SUBTRACT, u'-', u'-'},   {VK_DIVIDE, u'/', u'/'},
      {VK_OEM_1, u';', u':'},      {VK_OEM_PLUS, u'=', u'+'},   {VK_OEM_COMMA, u',', u'<'},
      {VK_OEM_MINUS, u'-', u'_'},  {VK_OEM_PERIOD, u'.', u'>'}, {VK_OEM_2, u'/', u'?'},
      {VK_OEM_3, u'`', u'~'},      {VK_OEM_4, u'[', u'{'},      {VK_OEM_5, u'\\', u'|'},
      {VK_OEM_6, u']', u'}'},      {VK_OEM_7, u'\'', u'"'},
  };
  for (const Typed& k : kKeys) {
    if (k.vk == vk) return shift ? k.shifted : k.plain;
  }
  if (vk == VK_DECIMAL) return numLock ? u'.' : 0;
  return 0;
}

}  // namespace

BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (hwnd != nullptr && Find(hwnd) == nullptr) return FALSE;
  State& s = St();
  MSG m;
  m.hwnd = hwnd;
  m.message = msg;
  m.wParam = w;
  m.lParam = l;
  m.time = static_cast<DWORD>(Now());
  m.pt = s.cursorPos;
  s.posted.push_back(m);
  return TRUE;
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return Send(hwnd, msg, w, l); }

// Sets a flag instead of queueing a message, which is how WM_QUIT can wait behind the posted ones.
// A second call before it is taken only replaces the code.
void PostQuitMessage(int code) {
  State& s = St();
  s.quitPosted = true;
  s.quitCode = code;
}

BOOL PeekMessageW(MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg, UINT flags) {
  if (out == nullptr) return FALSE;
  State& s = St();
  bool remove = (flags & PM_REMOVE) != 0;
  bool found = TakeFrom(s.posted, hwnd, minMsg, maxMsg, remove, out);
  // The filters do not apply here: a loop that asks for one window or one kind of message gets
  // WM_QUIT too.
  if (!found && s.quitPosted) {
    *out = MSG{};
    out->message = WM_QUIT;
    out->wParam = static_cast<WPARAM>(s.quitCode);
    out->time = static_cast<DWORD>(Now());
    if (remove) s.quitPosted = false;
    found = true;
  }
  // Raw input is resolved step by step until a message fits the filter or nothing is left to
  // resolve; messages that do not fit stay in s.input for a later call.
  while (!found) {
    if (TakeFrom(s.input, hwnd, minMsg, maxMsg, remove, out)) {
      found = true;
    } else if (!ResolveRawInput()) {
      break;
    }
  }
  HWND paint = nullptr;
  // WM_PAINT is made from the window's flags and PM_REMOVE does not clear them, so the same window
  // comes up again until it is painted or validated. A filter of -1 gets none, as WM_PAINT has a
  // window.
  if (!found && RangeHas(WM_PAINT, minMsg, maxMsg) &&
      NextPaintWindow(hwnd == reinterpret_cast<HWND>(std::intptr_t{-1}) ? nullptr : hwnd, &paint) &&
      hwnd != reinterpret_cast<HWND>(std::intptr_t{-1})) {
    *out = MSG{};
    out->hwnd = paint;
    out->message = WM_PAINT;
    out->time = static_cast<DWORD>(Now());
    out->pt = s.cursorPos;
    found = true;
  }
  if (!found) found = TakeDueTimer(hwnd, minMsg, maxMsg, remove, out);
  // A loop that only looks and never waits still shows what it drew.
  if (!found) PresentDrawnAfterWhile();
  // GetMessageTime and GetMessagePos report this copy, so a look without removal leaves them as
  // they were.
  if (found && remove) {
    s.lastMessage = *out;
    s.failedWaits = 0;
  }
  return found ? TRUE : FALSE;
}

bool CloseWaiting(HWND top) {
  for (const MSG& msg : St().posted) {
    if (msg.message == WM_QUERYENDSESSION) return true;
    if (msg.message == WM_CLOSE && msg.hwnd == top && top != nullptr) return true;
  }
  return top != nullptr && St().backend != nullptr && St().backend->CloseWaiting(top);
}

BOOL GetMessageW(MSG* out, HWND hwnd, UINT minMsg, UINT maxMsg) {
  for (;;) {
    if (PeekMessageW(out, hwnd, minMsg, maxMsg, PM_REMOVE)) return out->message == WM_QUIT ? FALSE : TRUE;
    // Something may be queued that the filter leaves where it is: then wait
    // for something new instead of looking at the same queue again.
    State& s = St();
    HWND paint = nullptr;
    bool queued = !s.posted.empty() || !s.input.empty() || s.quitPosted || NextPaintWindow(nullptr, &paint);
    // NextMatchingTimer lets the wait end for a timer this filter can take: with WM_KEYDOWN as
    // both ends, WM_TIMER is outside the range and it gives kForever.
    WaitResult r = queued ? WaitPastQueues(kForever, NextMatchingTimer(hwnd, minMsg, maxMsg)) : WaitForInput(kForever);
    if (r == WaitResult::kFailed) {
      // Loops written as "while (GetMessage(...))" also end: WM_QUIT follows.
      PostQuitMessage(0);
      if (out != nullptr) *out = MSG{};
      return -1;
    }
  }
}

BOOL WaitMessage() { return WaitForInput(kForever) != WaitResult::kFailed ? TRUE : FALSE; }

LRESULT DispatchMessageW(const MSG* msg) {
  if (msg == nullptr) return 0;
  // A timer set with a procedure carries it in lParam; that is called in place of the window
  // procedure, unless the window died after the message was taken.
  if (msg->message == WM_TIMER && msg->lParam != 0) {
    auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
    if (msg->hwnd != nullptr && Find(msg->hwnd) == nullptr) return 0;
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  Window* w = Find(msg->hwnd);
  if (w == nullptr) return 0;
  if (msg->message != WM_PAINT) return Send(msg->hwnd, msg->message, msg->wParam, msg->lParam);
  // A procedure that leaves its window invalid would get WM_PAINT for ever;
  // what it did not validate (and did not invalidate anew) counts as painted.
  std::uint64_t stamp = w->updateStamp;
  LRESULT r = Send(msg->hwnd, WM_PAINT, 0, 0);
  w = Find(msg->hwnd);
  // InvalidateClient gives a new stamp each time it marks a window. If it was 7 before and after,
  // nothing was invalidated during the painting and the flags may go; at 8 the new update must
  // stay.
  if (w != nullptr && w->hasUpdate && w->updateStamp == stamp) {
    w->hasUpdate = false;
    w->erase = false;
  }
  // BeginPaint does this itself; a procedure that never calls it would leave frameDirty set, and
  // NextPaintWindow would pick the window again and again.
  if (w != nullptr && w->frameDirty) {
    w->frameDirty = false;
    Send(msg->hwnd, WM_NCPAINT, 1, 0);
  }
  return r;
}

BOOL TranslateMessage(const MSG* msg) {
  if (msg == nullptr || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  bool ctrl = (GetKeyState(VK_CONTROL) & 0x8000) != 0;
  bool alt = (GetKeyState(VK_MENU) & 0x8000) != 0;
  bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
  bool numLock = (GetKeyState(VK_NUMLOCK) & 1) != 0;
  // With Alt held, Ctrl is left out, so Ctrl+Alt+Q types "q" and not control code 17.
  char16_t c = CharOfKey(static_cast<int>(msg->wParam), shift, caps, ctrl && !alt, numLock);
  // TRUE only says that a key went down, not that a character was posted.
  if (c == 0) return TRUE;
  UINT charMsg = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
  // The character comes right after its key: posted messages come before
  // further input.
  State& s = St();
  MSG m = *msg;
  m.message = charMsg;
  m.wParam = c;
  s.posted.push_back(m);
  return TRUE;
}

UINT RegisterWindowMessageW(const char16_t* name) {
  if (name == nullptr || name[0] == 0) return 0;
  State& s = St();
  for (size_t i = 0; i < s.registeredMessages.size(); ++i) {
    // A number is the first one plus the place in the list, so entries must not be removed or
    // reordered. Names that differ only in case share a number.
    if (SameNameNoCase(s.registeredMessages[i], name)) return kFirstRegisteredMessage + static_cast<UINT>(i);
  }
  if (s.registeredMessages.size() >= 0x3FFF) return 0;
  s.registeredMessages.emplace_back(name);
  return kFirstRegisteredMessage + static_cast<UINT>(s.registeredMessages.size() - 1);
}

UINT RegisterWindowMessageA(const char* name) { return RegisterWindowMessageW(Widen(name).c_str()); }

DWORD GetMessageTime() { return St().lastMessage.time; }

DWORD GetMessagePos() {
  const POINT& p = St().lastMessage.pt;
  return static_cast<DWORD>(MAKELPARAM(p.x, p.y));
}

// Keeps the low 32 bits, so the count wraps to 0; the unsigned difference of two counts stays
// right across one wrap.
DWORD GetTickCount() { return static_cast<DWORD>(Now()); }

}  // namespace pw
