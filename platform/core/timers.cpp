// Window and thread timers on the backend's clock.
#include <algorithm>

#include "platform/core/message.h"
#include "platform/core/state.h"

namespace pw {

using namespace detail;

namespace {
constexpr UINT kShortestPeriod = 10;

Timer* FindTimer(HWND hwnd, UINT_PTR id) {
  for (Timer& t : St().timers) {
    if (t.hwnd == hwnd && t.id == id) return &t;
  }
  return nullptr;
}
}  // namespace

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc) {
  if (hwnd != nullptr && Find(hwnd) == nullptr) return 0;
  State& s = St();
  if (hwnd == nullptr && (id == 0 || FindTimer(nullptr, id) == nullptr)) {
    // Thread timers get their identifier from here; one not taken by a
    // window timer of the same number keeps them apart in WM_TIMER.
    id = ++s.nextTimerId;
  }
  UINT period = std::max(elapse, kShortestPeriod);
  Timer* t = FindTimer(hwnd, id);
  if (t == nullptr) {
    s.timers.push_back(Timer{});
    t = &s.timers.back();
    t->hwnd = hwnd;
    t->id = id;
    t->order = ++s.timerOrder;
  }
  t->period = period;
  t->proc = proc;
  t->due = Now() + period;
  return id == 0 ? 1 : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  auto& timers = St().timers;
  auto it = std::find_if(timers.begin(), timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == timers.end()) return FALSE;
  timers.erase(it);
  return TRUE;
}

namespace detail {

std::int64_t NextTimerDue() {
  std::int64_t next = kForever;
  for (const Timer& t : St().timers) next = std::min(next, t.due);
  return next;
}

bool TakeDueTimer(HWND filter, UINT minMsg, UINT maxMsg, bool remove, MSG* out) {
  if (!(minMsg == 0 && maxMsg == 0) && (WM_TIMER < minMsg || WM_TIMER > maxMsg)) return false;
  State& s = St();
  std::int64_t now = Now();
  Timer* best = nullptr;
  for (Timer& t : s.timers) {
    if (t.due > now) continue;
    if (filter == reinterpret_cast<HWND>(std::intptr_t{-1}) ? t.hwnd != nullptr : (filter != nullptr && t.hwnd != filter))
      continue;
    if (best == nullptr || t.due < best->due || (t.due == best->due && t.order < best->order)) best = &t;
  }
  if (best == nullptr) return false;
  *out = MSG{};
  out->hwnd = best->hwnd;
  out->message = WM_TIMER;
  out->wParam = best->id;
  out->lParam = reinterpret_cast<LPARAM>(best->proc);
  out->time = static_cast<DWORD>(now);
  out->pt = s.cursorPos;
  if (remove) {
    // Due again one period later; a timer that fell behind fires once and
    // then keeps its period from now, as a person would expect of a tick.
    best->due += best->period;
    if (best->due <= now) best->due = now + best->period;
  }
  return true;
}

void KillWindowTimers(HWND hwnd) {
  std::erase_if(St().timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace detail

}  // namespace pw
