// Window rectangles under a window manager (run by scripts/with-xvfb --wm),
// in this process on the X11 backend: a window placed at a rectangle reads
// it back, a layout saved and restored ten times stays where it was, the
// frame's size comes from the manager, and maximising and minimising go
// through it.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/headless.h"
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/base/region.h"
#include "platform/core/window.h"
#include "platform/x11/tests/x11_test_support.h"
#include "platform/x11/x11_backend.h"

namespace {

using namespace x11test;
using namespace pw;

std::vector<WPARAM> g_sizes;  // the kinds of WM_SIZE the windows heard
LPARAM g_lastSize = 0;        // the client size the last one told

LRESULT Proc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_SIZE) {
    g_sizes.push_back(w);
    g_lastSize = l;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

Box BoxOf(const RECT& r) { return Box{r.left, r.top, r.right, r.bottom}; }

class LayoutUnderManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    auto backend = x11::X11Backend::Open(&error);
    ASSERT_NE(backend, nullptr) << error;
    ASSERT_TRUE(backend->HasWindowManager()) << "run under scripts/with-xvfb --wm";
    x_ = backend.get();
    InstallBackend(std::move(backend));
    WNDCLASSEXW wc;
    wc.lpfnWndProc = Proc;
    wc.lpszClassName = u"layouttest";
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    RegisterClassExW(&wc);
    g_sizes.clear();
  }
  void TearDown() override { UseHeadless(); }

  // Dispatches what comes until `done` answers true (5 s at most).
  static bool PumpUntil(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      MSG m;
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      if (done()) return true;
      WaitForInput(Now() + 20);
    }
    return done();
  }
  // Lets the manager's answers to a change arrive.
  static void Settle() {
    auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    PumpUntil([&] { return std::chrono::steady_clock::now() >= quiet; });
  }
  HWND Make(const RECT& r) {
    HMENU bar = CreateMenu();
    AppendMenuW(bar, MF_STRING, 1, u"&File");
    HWND h = CreateWindowExW(0, u"layouttest", u"layout", WS_OVERLAPPEDWINDOW, r.left, r.top, r.right - r.left,
                             r.bottom - r.top, nullptr, bar, nullptr, nullptr);
    ShowWindow(h, SW_SHOW);
    EXPECT_TRUE(PumpUntil([&] { return x_->Shows(h); })) << "the window never showed";
    Settle();
    return h;
  }
  // The manager's frame around the window, as the server has it.
  ::testing::AssertionResult ServerFrame(HWND h, Box* out) {
    std::string wid = std::to_string(x_->XWindowOf(h));
    Box x_window, sides;
    if (!XWindowBox(wid, &x_window) || !FrameSides(wid, &sides))
      return ::testing::AssertionFailure() << "no geometry or frame extents of " << wid;
    *out = Box{x_window.left - sides.left, x_window.top - sides.top, x_window.right + sides.right,
               x_window.bottom + sides.bottom};
    return ::testing::AssertionSuccess();
  }

  x11::X11Backend* x_ = nullptr;
};

void ExpectNear(const Box& got, const Box& want, int slack, const std::string& what) {
  EXPECT_NEAR(got.left, want.left, slack) << what << ": " << got << " for " << want;
  EXPECT_NEAR(got.top, want.top, slack) << what << ": " << got << " for " << want;
  EXPECT_NEAR(got.right, want.right, slack) << what << ": " << got << " for " << want;
  EXPECT_NEAR(got.bottom, want.bottom, slack) << what << ": " << got << " for " << want;
}

TEST_F(LayoutUnderManagerTest, ALayoutRestoredTenTimesStaysWhereItWas) {
  const RECT want{120, 90, 120 + 420, 90 + 300};
  HWND h = Make(want);
  RECT r;
  GetWindowRect(h, &r);
  ExpectNear(BoxOf(r), BoxOf(want), 0, "placed and read back");
  Box server;
  ASSERT_TRUE(ServerFrame(h, &server));
  ExpectNear(server, BoxOf(want), 0, "the manager's frame");
  for (int round = 1; round <= 10; ++round) {
    RECT saved;
    GetWindowRect(h, &saved);
    DestroyWindow(h);
    h = Make(saved);
    GetWindowRect(h, &r);
    ExpectNear(BoxOf(r), BoxOf(want), 1, "round " + std::to_string(round));
  }
  ASSERT_TRUE(ServerFrame(h, &server));
  ExpectNear(server, BoxOf(want), 1, "the manager's frame after ten rounds");
  DestroyWindow(h);
}

// A manager busy when the program starts answers the question of its
// frame's sides late: windows are made as if it had no frame, and the
// sides come with each window's own frame.
TEST_F(LayoutUnderManagerTest, AFrameNamedLateKeepsTheRectangleAskedFor) {
  x_->GuessNoFrame();
  const RECT want{150, 110, 150 + 400, 110 + 280};
  HWND h = Make(want);
  for (int round = 0; round <= 3; ++round) {
    std::string what = "round " + std::to_string(round);
    RECT r;
    GetWindowRect(h, &r);
    ExpectNear(BoxOf(r), BoxOf(want), 0, what + ", the layer's rectangle");
    Box server, x_window, sides;
    ASSERT_TRUE(ServerFrame(h, &server));
    ExpectNear(server, BoxOf(want), 0, what + ", the manager's frame");
    std::string wid = std::to_string(x_->XWindowOf(h));
    ASSERT_TRUE(XWindowBox(wid, &x_window) && FrameSides(wid, &sides));
    EXPECT_GT(sides.top, 0) << "the manager draws a title bar";
    RECT client;
    GetClientRect(h, &client);
    EXPECT_EQ(client.right, x_window.right - x_window.left) << what << ": the client area fills the X window";
    EXPECT_EQ(client.bottom + 19, x_window.bottom - x_window.top) << what << ": below the menu bar";
    EXPECT_EQ(LOWORD(g_lastSize), client.right) << what << ": the window heard its size";
    EXPECT_EQ(HIWORD(g_lastSize), client.bottom) << what;
    RECT adjusted{0, 0, 100, 100};
    AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW, TRUE, 0);
    EXPECT_EQ(-adjusted.top, sides.top + 19) << what << ": later windows are made for the manager's frame";
    EXPECT_EQ(-adjusted.left, sides.left) << what;
    RECT saved;
    GetWindowRect(h, &saved);
    DestroyWindow(h);
    h = Make(saved);
  }
  DestroyWindow(h);
}

TEST_F(LayoutUnderManagerTest, TheFrameAroundAClientAreaIsTheManagers) {
  RECT want{0, 0, 300, 200};
  ASSERT_TRUE(AdjustWindowRectEx(&want, WS_OVERLAPPEDWINDOW, TRUE, 0));
  OffsetRect(&want, 200 - want.left, 150 - want.top);
  HWND h = Make(want);
  RECT client;
  GetClientRect(h, &client);
  EXPECT_EQ(client.right, 300);
  EXPECT_EQ(client.bottom, 200);
  Box x_window;
  ASSERT_TRUE(XWindowBox(std::to_string(x_->XWindowOf(h)), &x_window));
  EXPECT_EQ(x_window.right - x_window.left, 300) << "the X window holds the client area";
  EXPECT_EQ(x_window.bottom - x_window.top, 200 + 19) << "and the menu bar";
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  EXPECT_EQ(origin.x, x_window.left);
  EXPECT_EQ(origin.y, x_window.top + 19);
  // Hit tests: the menu bar is the layer's, the client area below it.
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(x_window.left + 5, x_window.top + 5)), HTMENU);
  EXPECT_EQ(SendMessageW(h, WM_NCHITTEST, 0, MAKELPARAM(origin.x + 5, origin.y + 5)), HTCLIENT);
  DestroyWindow(h);
}

TEST_F(LayoutUnderManagerTest, MaximisingAndRestoringGoThroughTheManager) {
  const RECT want{150, 100, 150 + 400, 100 + 280};
  HWND h = Make(want);
  g_sizes.clear();
  ShowWindow(h, SW_SHOWMAXIMIZED);
  RECT r{};
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(h, &r);
    return r.right - r.left >= 1000;
  })) << "the manager never maximised it: " << BoxOf(r);
  EXPECT_TRUE(IsZoomed(h));
  ASSERT_FALSE(g_sizes.empty());
  EXPECT_EQ(g_sizes.back(), SIZE_MAXIMIZED);
  ShowWindow(h, SW_RESTORE);
  EXPECT_TRUE(PumpUntil([&] {
    GetWindowRect(h, &r);
    return r.right - r.left < 1000;
  }));
  Settle();
  GetWindowRect(h, &r);
  ExpectNear(BoxOf(r), BoxOf(want), 1, "restored");
  EXPECT_FALSE(IsZoomed(h));
  EXPECT_EQ(g_sizes.back(), SIZE_RESTORED);
  DestroyWindow(h);
}

// The manager's answers to a minimise or restore the window asked for
// (first the hidden mark, then WM_STATE, or the other way round) leave it
// as it asked: a restore is not undone by a WM_STATE still saying iconic.
TEST_F(LayoutUnderManagerTest, MinimisingAndRestoringGoThroughTheManager) {
  HWND h = Make(RECT{150, 100, 150 + 400, 100 + 280});
  g_sizes.clear();
  ShowWindow(h, SW_MINIMIZE);
  EXPECT_TRUE(PumpUntil([&] { return !x_->Shows(h); })) << "the manager never minimised it";
  Settle();
  EXPECT_TRUE(IsIconic(h));
  EXPECT_EQ(g_sizes, std::vector<WPARAM>{SIZE_MINIMIZED});
  g_sizes.clear();
  ShowWindow(h, SW_RESTORE);
  EXPECT_TRUE(PumpUntil([&] { return x_->Shows(h); })) << "the manager never restored it";
  Settle();
  EXPECT_FALSE(IsIconic(h));
  EXPECT_TRUE(x_->Shows(h));
  EXPECT_EQ(g_sizes, std::vector<WPARAM>{SIZE_RESTORED});
  DestroyWindow(h);
}

}  // namespace
