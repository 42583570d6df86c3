/*
 * Drives periodic callbacks from one thread timer: each expiry reaches OnTick, which calls
 * tk_PeriodicDispatch to run the entries that are due. Timer and entries are independent parts of
 * ToolkitState, so stopping the tick keeps the entries registered.
 */
#include "toolkit/windows/tk_tick.h"

#include <algorithm>

#include "platform/core/message.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_state.h"

namespace {

void OnTick(pw::HWND, pw::UINT, pw::UINT_PTR, pw::DWORD) { tk_PeriodicDispatch(); }

}  // namespace

void tk_StartTick(ToolkitWindow*, int tenths) {
  if (tenths < 1) return;
  ToolkitState& s = tk_State();
  s.tick_tenths = tenths;
  // With no window given, the system chooses the timer's id, which tk_StopTick needs. Tenths
  // become milliseconds: 5 gives 500.
  s.tick_timer = pw::SetTimer(nullptr, 0, static_cast<pw::UINT>(tenths) * 100, OnTick);
  if (s.tick_timer == 0) {
    dbg_DebugWindow("SetTimer API failed");
    dbg_ApiErrorBox();
  }
}

void tk_StopTick(ToolkitWindow*) {
  ToolkitState& s = tk_State();
  if (s.tick_timer != 0) pw::KillTimer(nullptr, s.tick_timer);
  s.tick_timer = 0;
}

int tk_RegisterTickEntry(ToolkitWindow* window, int seconds, std::function<void()> callback) {
  ToolkitState& s = tk_State();
  TickEntry entry;
  entry.id = s.next_tick_id++;
  entry.window = window;
  entry.period_ms = std::max(seconds, 1) * std::int64_t{1000};
  // Counting from now makes the first run wait a full period.
  entry.last_ms = pw::GetTickCount();
  entry.callback = std::move(callback);
  s.tick_entries.push_back(std::move(entry));
  return s.tick_entries.back().id;
}

void tk_UnregisterTickEntry(int id) {
  auto& entries = tk_State().tick_entries;
  std::erase_if(entries, [id](const TickEntry& e) { return e.id == id; });
}

void tk_DropTickEntries(const ToolkitWindow* window) {
  // Without this test, null would match every entry registered without a window.
  if (window == nullptr) return;
  std::erase_if(tk_State().tick_entries, [window](const TickEntry& e) { return e.window == window; });
}

void tk_PeriodicDispatch() {
  ToolkitState& s = tk_State();
  std::int64_t now = pw::GetTickCount();
  // An entry's callback may register or drop entries: walk by id over a
  // copy of the ids, and look each one up again before running it.
  std::vector<int> ids;
  for (const TickEntry& e : s.tick_entries) ids.push_back(e.id);
  for (int id : ids) {
    auto it = std::find_if(s.tick_entries.begin(), s.tick_entries.end(), [id](const TickEntry& e) { return e.id == id; });
    if (it == s.tick_entries.end() || now - it->last_ms < it->period_ms) continue;
    // Set before the call, so a dispatch nested inside the callback does not run the entry again
    // at once. Missed periods are not made up: with a period of 1000 last run at 0, a dispatch at
    // 3500 runs it once and it is next due at 4500.
    it->last_ms = now;
    std::function<void()> callback = it->callback;  // the entry may go while it runs
    callback();
  }
}
