// Pointer motions over a window cost no request to the X server, however
// many there are; motions that arrive together are heard as the last of
// them; and through a link that holds every answer of the server for a
// while (a remote display), a click after a stream of motions still shows
// at once. The window's connection runs through a link of the test's own
// (x11_link.h) that counts its requests and delays what the server sends.
#include <X11/Xlib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_env.h"
#include "platform/core/gdi.h"
#include "platform/core/headless.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/x11/x11_backend.h"
#include "x11_link.h"
#include "x11_test_support.h"

namespace {

using namespace x11test;
using namespace pw;
using Clock = std::chrono::steady_clock;

constexpr COLORREF kIdle = 0x00C8C8C8;
constexpr COLORREF kClicked = 0x00A00000;  // blue: the window was clicked

int g_moves = 0;
POINT g_last{};
Clock::time_point g_shownClicked;
bool g_clicked = false;

LRESULT MotionProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_PAINT: PaintClient(hwnd, g_clicked ? kClicked : kIdle); return 0;
    case WM_MOUSEMOVE:
      ++g_moves;
      g_last = POINT{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
      return 0;
    case WM_LBUTTONDOWN:
      g_clicked = true;
      InvalidateRect(hwnd, nullptr, FALSE);
      UpdateWindow(hwnd);
      g_shownClicked = Clock::now();
      return 0;
    default: return DefWindowProcW(hwnd, msg, w, l);
  }
}

class MotionTest : public ::testing::Test {
 protected:
  static constexpr int kLeft = 100, kTop = 100;

  void TearDown() override {
    UseHeadless();
    if (direct_ != nullptr) XCloseDisplay(direct_);
  }

  // The window's connection goes through a link that holds the server's
  // bytes for delayMs; the test moves the pointer on a connection of its own.
  void Open(int delayMs) {
    g_moves = 0;
    g_clicked = false;
    link_ = std::make_unique<XLink>(delayMs);
    ASSERT_FALSE(link_->Display().empty()) << "the link cannot listen";
    std::string display;
    ASSERT_EQ(sys_GetEnvironment("DISPLAY", display), 1);
    ::setenv("DISPLAY", link_->Display().c_str(), 1);
    std::string error;
    auto backend = x11::X11Backend::Open(&error);
    ::setenv("DISPLAY", display.c_str(), 1);  // the tools started later go straight to the server
    ASSERT_NE(backend, nullptr) << error;
    x_ = backend.get();
    InstallBackend(std::move(backend));
    WNDCLASSEXW wc;
    wc.lpfnWndProc = MotionProc;
    wc.lpszClassName = u"motiontest";
    ASSERT_NE(RegisterClassExW(&wc), 0);
    window_ = CreateWindowExW(0, u"motiontest", u"", WS_POPUP, kLeft, kTop, 300, 200, nullptr, nullptr, nullptr,
                              nullptr);
    ShowWindow(window_, SW_SHOW);
    ASSERT_TRUE(PumpUntil([&] { return x_->Shows(window_); })) << "the window did not show";
    direct_ = XOpenDisplay(nullptr);
    ASSERT_NE(direct_, nullptr);
    // The pointer comes in; what its first motion starts is done before
    // anything is counted.
    ASSERT_TRUE(MoveTo(POINT{kLeft + 5, kTop + 50}));
    PumpUntil([] { return false; }, 200);
  }

  void Warp(POINT screen) {
    XWarpPointer(direct_, 0, DefaultRootWindow(direct_), 0, 0, 0, 0, screen.x, screen.y);
  }

  // Moves the pointer and waits until the window heard it there.
  bool MoveTo(POINT screen) {
    Warp(screen);
    XSync(direct_, False);
    return PumpUntil([&] { return g_last.x == screen.x - kLeft && g_last.y == screen.y - kTop; });
  }

  std::unique_ptr<XLink> link_;
  x11::X11Backend* x_ = nullptr;
  HWND window_ = nullptr;
  Display* direct_ = nullptr;
};

// Each motion is heard on its own before the next comes: the window under
// the pointer is known from where the motion arrived, not asked for.
TEST_F(MotionTest, TwoHundredMotionsOverTheWindowAskTheServerNothing) {
  ASSERT_NO_FATAL_FAILURE(Open(0));
  const long before = link_->Requests();
  const int heardBefore = g_moves;
  for (int i = 0; i < 200; ++i) {
    POINT p{kLeft + 10 + i, kTop + 60 + i % 7};
    ASSERT_TRUE(MoveTo(p)) << "motion " << i << " to " << p.x << "," << p.y << " was not heard";
  }
  EXPECT_EQ(g_moves - heardBefore, 200);
  // A build that asked nothing per motion made no request for them; a
  // request or two a motion would make hundreds.
  RecordProperty("requests", static_cast<int>(link_->Requests() - before));
  EXPECT_LE(link_->Requests() - before, 4) << "requests for 200 motions";
}

// Motions already queued together are one: the window hears where the
// pointer ended, not every place it passed.
TEST_F(MotionTest, MotionsThatArriveTogetherAreHeardAsTheLast) {
  ASSERT_NO_FATAL_FAILURE(Open(0));
  const int heardBefore = g_moves;
  for (int i = 0; i < 200; ++i) Warp(POINT{kLeft + 10 + i, kTop + 60 + i % 7});
  XSync(direct_, False);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the link hands them all on
  const POINT last{10 + 199, 60 + 199 % 7};
  ASSERT_TRUE(PumpUntil([&] { return g_last.x == last.x && g_last.y == last.y; }));
  RecordProperty("heard", g_moves - heardBefore);
  EXPECT_LT(g_moves - heardBefore, 20) << "motions heard of 200 that came together";
}

// Through a link that delays each of the server's answers by 20 ms, the
// pointer moves 100 times over a second and then clicks: the click shows
// right after it is made, not after the motions' round trips.
TEST_F(MotionTest, AClickAfterASecondOfMotionShowsAtOnceThroughASlowLink) {
  ASSERT_NO_FATAL_FAILURE(Open(20));
  std::vector<std::string> argv{"xdotool"};
  for (int i = 0; i < 100; ++i) {
    for (std::string word : {std::string("mousemove"), std::to_string(kLeft + 10 + 2 * i),
                             std::to_string(kTop + 60 + i % 9), std::string("sleep"), std::string("0.01")})
      argv.push_back(word);
  }
  argv.insert(argv.end(), {"click", "1"});
  const auto start = Clock::now();
  pid_t tool = 0;
  ASSERT_EQ(sys_StartProgram(argv, tool), 0);
  // The tool ends right after its click: timed apart from the window's
  // loop, which may be busy with the motions.
  int status = -1;
  Clock::time_point clicked{};
  std::thread waiter([&] {
    sys_WaitProgramFor(tool, kWaitMs, status);
    clicked = Clock::now();
  });
  const bool heard = PumpUntil([&] { return g_clicked; });
  waiter.join();
  ASSERT_TRUE(heard) << "the click was not heard";
  EXPECT_EQ(status, 0);
  using ms = std::chrono::milliseconds;
  const auto shown = std::chrono::duration_cast<ms>(g_shownClicked - start).count();
  const auto late = std::chrono::duration_cast<ms>(g_shownClicked - clicked).count();
  RecordProperty("shown_ms", static_cast<int>(shown));
  RecordProperty("after_click_ms", static_cast<int>(late));
  // A round trip a motion puts the click two seconds behind the pointer;
  // the press and release themselves may ask the server a few times.
  EXPECT_LT(late, 600) << "the click showed " << late << " ms after the tool that made it ended (" << shown
                       << " ms after the pointer began to move)";
}

}  // namespace
