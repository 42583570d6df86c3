// Message loops on the virtual clock: timers, quitting nested loops,
// scripted input, the order of message sources, and loops that could
// never end.
#include <chrono>

#include "base/sys/proc/sys_wait.h"
#include "platform/core/watch.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

using LoopTest = PlatformTest;

// Runs a loop until WM_QUIT (or a failed wait); answers GetMessage's last result.
int RunLoop() {
  MSG m;
  int r;
  // GetMessage gives 0 for WM_QUIT and -1 for a wait that failed, so the test must be "> 0".
  // Taking any nonzero value as a message would keep dispatching after a failure.
  while ((r = GetMessageW(&m, nullptr, 0, 0)) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  return r;
}

// A timer callback that ends a loop once. Timers repeat, so it removes itself before posting the
// quit; otherwise it would fire again and end some later loop as well.
void QuitTimer(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  PostQuitMessage(0);
}

TEST_F(LoopTest, TimerOf200MsTicksExactlyFiveTimesInASecond) {
  HWND h = Top(0, 0, 100, 100);
  std::int64_t start = Now();
  SetTimer(h, 7, 200, nullptr);
  // The fifth tick falls due at 5 x 200 = 1000 ms, the same moment as this quit timer. It still
  // counts because its timer was set first.
  SetTimer(nullptr, 0, 1000, QuitTimer);
  auto before = std::chrono::steady_clock::now();
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(Of(WM_TIMER, h).size(), 5u);
  EXPECT_EQ(Now() - start, 1000);
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(500)) << "no real waiting";
}

TEST_F(LoopTest, TimersFireInDueOrder) {
  HWND h = Top(0, 0, 100, 100);
  SetTimer(h, 3, 300, nullptr);
  SetTimer(h, 1, 100, nullptr);
  SetTimer(h, 2, 250, nullptr);
  SetTimer(nullptr, 0, 600, QuitTimer);
  RunLoop();
  std::vector<WPARAM> ids;
  for (const Seen& s : Of(WM_TIMER, h)) ids.push_back(s.w);
  // Due at 100, 200, 250, 300 (3 was set before 1), 400, 500 (1 before 2),
  // 600 (3, 1, then the quit timer).
  EXPECT_EQ(ids, (std::vector<WPARAM>{1, 1, 2, 3, 1, 1, 1, 2, 3, 1}));
}

// Counts the ticks of both self-killing callbacks below, so the test has to reset it before
// setting the timers.
int selfKills = 0;
void KillsItself(HWND, UINT, UINT_PTR id, DWORD) {
  ++selfKills;
  EXPECT_TRUE(KillTimer(nullptr, id));
  // The second attempt must fail: the timer is gone at once, not only when its callback returns.
  EXPECT_FALSE(KillTimer(nullptr, id));
}

LRESULT KillsOwnTimer(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_TIMER) {
    ++selfKills;
    KillTimer(hwnd, w);
    DestroyWindow(hwnd);  // and its window, in the same tick
    return 0;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

TEST_F(LoopTest, KillingATimerInItsOwnTickIsSafe) {
  RegisterProc(u"killer", KillsOwnTimer);
  HWND h = Plain(u"killer");
  selfKills = 0;
  SetTimer(h, 1, 50, nullptr);
  SetTimer(nullptr, 0, 50, KillsItself);
  // At 50 ms a period, a timer that survived its own kill would tick many more times before this
  // one ends the loop, and the count would pass 2.
  SetTimer(nullptr, 0, 1000, QuitTimer);
  RunLoop();
  EXPECT_EQ(selfKills, 2);
  EXPECT_FALSE(IsWindow(h));
}

int outerAfterNested = 0;
// WM_USER runs a second loop inside the handler of the first. Once that loop has quit, WM_USER + 1
// is posted for the outer loop to deliver, and its handler ends the outer loop with code 3.
LRESULT NestedLoopOwner(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER) {
    SetTimer(nullptr, 0, 100, QuitTimer);
    EXPECT_EQ(RunLoop(), 0);  // ended by the quit of its own timer
    PostMessageW(hwnd, WM_USER + 1, 0, 0);
    return 0;
  }
  if (msg == WM_USER + 1) {
    ++outerAfterNested;
    PostQuitMessage(3);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

TEST_F(LoopTest, NestedLoopEndsOnQuitAndTheOuterGoesOn) {
  RegisterProc(u"nested", NestedLoopOwner);
  HWND h = Plain(u"nested");
  outerAfterNested = 0;
  PostMessageW(h, WM_USER, 0, 0);
  MSG m;
  int r;
  while ((r = GetMessageW(&m, nullptr, 0, 0)) > 0) DispatchMessageW(&m);
  EXPECT_EQ(r, 0);
  // The inner loop must use up its own WM_QUIT. Left in the queue, it would end the outer loop
  // with code 0 before WM_USER + 1 was delivered.
  EXPECT_EQ(m.wParam, 3u) << "the outer loop ended on its own quit";
  EXPECT_EQ(outerAfterNested, 1);
}

TEST_F(LoopTest, LoopWithNothingToWaitForFailsAtOnce) {
  HWND h = Top(0, 0, 100, 100);
  SetWindowTextW(h, u"Find documents");
  std::int64_t start = Now();
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  // The queue is empty, no timer is set and no step is waiting, so nothing could ever wake this
  // loop. It fails with -1 instead of hanging the test, and the failure names the window's class
  // and title.
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), -1);
  ASSERT_EQ(failures_.size(), 1u);
  EXPECT_EQ(failures_[0], "modal loop waiting with no input: rec Find documents");
  EXPECT_EQ(Now(), start) << "the clock did not move";
  EXPECT_EQ(GetMessageW(&m, nullptr, 0, 0), 0) << "a loop that ignored the failure is ended by WM_QUIT";
  EXPECT_EQ(WaitForInput(kForever), WaitResult::kFailed);
  failures_.clear();  // expected here
}

TEST_F(LoopTest, ScriptedInputArrivesAfterItsVirtualDelay) {
  HWND h = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
  Pump();
  std::int64_t start = Now();
  headless_->QueueStep(50, [] { input::Click(input::kLeft, 10, 10); });
  // A step's delay counts from the step before it, so this one runs at 50 + 30 = 80 ms.
  headless_->QueueStep(30, [] { PostQuitMessage(0); });
  std::vector<std::int64_t> at;
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    if (m.message == WM_LBUTTONDOWN) at.push_back(Now() - start);
    DispatchMessageW(&m);
  }
  EXPECT_EQ(at, (std::vector<std::int64_t>{50}));
  EXPECT_EQ(Now() - start, 80);
  EXPECT_EQ(Of(WM_LBUTTONUP, h).size(), 1u);
  // A wait with a deadline and nothing to come ends at the deadline.
  EXPECT_EQ(WaitForInput(Now() + 40), WaitResult::kTimeout);
  EXPECT_EQ(Now() - start, 120);
}

TEST_F(LoopTest, SourcesComeInOrderPostedQuitInputPaintTimer) {
  HWND h = Top(0, 0, 200, 200, WS_POPUP | WS_VISIBLE);
  Pump();
  // Timer, paint, mouse input and posted message are made ready in the reverse of the order
  // expected, so the result can only come from the ranking of the sources and not from which was
  // ready first.
  SetTimer(h, 1, 10, nullptr);
  headless_->GetVirtualClock().Advance(20);
  InvalidateRect(h, nullptr, TRUE);
  input::MoveMouse(5, 5);
  PostMessageW(h, WM_USER, 0, 0);
  PostQuitMessage(0);
  std::vector<UINT> order;
  MSG m;
  // PeekMessage answers true for WM_QUIT as for any message, so this loop runs on past it and
  // collects the sources ranked after it.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    order.push_back(m.message);
    if (m.message == WM_TIMER) KillTimer(h, 1);
    DispatchMessageW(&m);
  }
  EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_QUIT, WM_MOUSEMOVE, WM_PAINT, WM_TIMER}));
}

TEST_F(LoopTest, RegisteredMessagesAndFilters) {
  UINT print = RegisterWindowMessageA("-talvrind-print");
  EXPECT_GE(print, 0xC000u);
  // Names are compared without regard to case, and the A and W calls share one table, so both give
  // the same number.
  EXPECT_EQ(RegisterWindowMessageW(u"-TALVRIND-PRINT"), print);
  EXPECT_EQ(RegisterWindowMessageW(u"other"), print + 1);
  HWND a = Top(0, 0, 10, 10, WS_POPUP);
  HWND b = Top(0, 0, 10, 10, WS_POPUP);
  PostMessageW(a, WM_USER, 1, 0);
  PostMessageW(b, WM_USER + 5, 2, 0);
  PostMessageW(nullptr, WM_USER + 9, 3, 0);
  MSG m;
  // The filter reaches past the older message for a, which stays queued until it is asked for
  // further down.
  ASSERT_TRUE(PeekMessageW(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 2u);
  // A window handle of -1 selects messages posted to no window. PM_NOREMOVE leaves the message in
  // place for the next call, which finds it again by its number.
  ASSERT_TRUE(PeekMessageW(&m, reinterpret_cast<HWND>(std::intptr_t{-1}), 0, 0, PM_NOREMOVE));
  EXPECT_EQ(m.wParam, 3u) << "thread messages only";
  ASSERT_TRUE(PeekMessageW(&m, nullptr, WM_USER + 9, WM_USER + 9, PM_REMOVE));
  EXPECT_EQ(m.hwnd, nullptr);
  ASSERT_TRUE(GetMessageW(&m, a, 0, 0));
  EXPECT_EQ(m.wParam, 1u);
  // Waiting for a's messages while only b's are queued can never end.
  PostMessageW(b, WM_USER, 0, 0);
  EXPECT_EQ(GetMessageW(&m, a, 0, 0), -1);
  EXPECT_EQ(failures_.size(), 1u);
  failures_.clear();  // expected here
}


TEST_F(LoopTest, AReadableWatchedDescriptorRunsItsCallbackInTheWait) {
  UniqueFd read_end, write_end;
  ASSERT_EQ(sys_MakeWakePipe(read_end, write_end), 0);
  HWND h = Top(0, 0, 100, 100);
  int runs = 0;
  WatchDescriptor(read_end.get(), [&] {
    // The pipe must be emptied here, or the descriptor would stay readable and the callback would
    // run again at the next wait. The posted message gives GetMessage something to return.
    sys_DrainWake(read_end.get());
    ++runs;
    PostMessageW(h, WM_USER + 5, 0, 0);
  });
  EXPECT_EQ(WatchedDescriptors(), std::vector<int>{read_end.get()});
  sys_Wake(write_end.get());
  EXPECT_EQ(runs, 0) << "nothing runs before a wait";
  MSG m;
  do {  // the window's first paint comes before any wait
    ASSERT_GT(GetMessageW(&m, nullptr, 0, 0), 0);
    DispatchMessageW(&m);
  } while (m.message == WM_PAINT);
  EXPECT_EQ(m.message, WM_USER + 5u);
  EXPECT_EQ(runs, 1);
  // The callback refers to variables of this test, so the watch has to end before they go out of
  // scope.
  UnwatchDescriptor(read_end.get());
  EXPECT_TRUE(WatchedDescriptors().empty());
  sys_Wake(write_end.get());
  PostQuitMessage(0);
  EXPECT_EQ(RunLoop(), 0);
  EXPECT_EQ(runs, 1) << "an unwatched descriptor is left alone";
}

}  // namespace
}  // namespace pw::testing
