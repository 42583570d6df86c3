// tkdemo under a window manager (run by scripts/with-xvfb --wm): its frame
// and its modal panel each have one title bar, the manager's; the toolkit's
// minimise and restore handlers run when the manager minimises and restores
// the frame (the title becomes the icon's label, then the frame's again);
// the manager's close on the main frame ends the program as closing it does.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "toolkit/x11/tests/tk_x11_support.h"

namespace {

using namespace tkx11;

// Rows of a caption of the layer's own in the band from the top of the
// manager's frame down to `below` (the top of what the program shows).
::testing::AssertionResult OneTitleBar(const std::string& wid, int menu_bar, const std::string& picture) {
  Box x_window, sides;
  if (!XWindowBox(wid, &x_window) || !FrameSides(wid, &sides))
    return ::testing::AssertionFailure() << "no geometry or frame extents of " << wid;
  if (sides.top <= 0) return ::testing::AssertionFailure() << "the manager drew no title bar above " << wid;
  fs::path screen = KeepScreen(picture);
  pw::Surface s;
  if (!ReadPng(screen.string(), &s)) return ::testing::AssertionFailure() << "cannot read " << screen;
  Box band{x_window.left - sides.left, x_window.top - sides.top, x_window.right + sides.right,
           x_window.top + menu_bar};
  int rows = CaptionRows(s, band);
  if (rows != 0) return ::testing::AssertionFailure() << rows << " rows of the layer's caption colour in " << band;
  return ::testing::AssertionSuccess();
}

// Waits (kWaitMs at most) until the window's property `name` (a UTF-8
// text: _NET_WM_NAME, _NET_WM_ICON_NAME) is `text`.
bool WaitForName(const std::string& wid, const std::string& name, const std::string& text) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  std::string want = name + "(UTF8_STRING) = \"" + text + "\"";
  while (std::chrono::steady_clock::now() < until) {
    std::string printed;
    if (RunTool({"xprop", "-id", wid, name}, &printed) == 0 && printed.find(want) != std::string::npos)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

TEST(TkdemoUnderManagerTest, TheMdiFrameMinimisedRestoredAndClosedByTheManager) {
  Scene s;
  ASSERT_TRUE(StartScene("--mdi", "mdi ", s));
  std::string main_window = s.line.substr(4);
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", main_window}), 0);
  EXPECT_TRUE(OneTitleBar(main_window, 19, "tkdemo-mdi-managed.png"));

  ASSERT_EQ(RunTool({"xdotool", "windowminimize", "--sync", main_window}), 0);
  // A task bar lists an iconic window by its name: the window keeps its
  // title, and the icon's label goes to the icon name only.
  EXPECT_TRUE(WaitForName(main_window, "_NET_WM_ICON_NAME", "tkdemo icon"))
      << "the frame's minimise handler gives the icon its label";
  EXPECT_TRUE(WaitForName(main_window, "_NET_WM_NAME", "tkdemo mdi")) << "the minimised frame keeps its title";
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", main_window}), 0);
  EXPECT_TRUE(WaitForName(main_window, "_NET_WM_NAME", "tkdemo mdi")) << "the restored frame keeps its title";

  ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", main_window}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+F4"}), 0);  // the manager's own close binding
  EXPECT_TRUE(WaitForLine(s.log, &s.taken, "event kind=16 ")) << ReadAll(s.log);
  int status = -1;
  ASSERT_EQ(sys_WaitProgramFor(s.pid, kWaitMs, status), 0) << "tkdemo still runs 10 s after the manager's close";
  EXPECT_EQ(status, 0);
}

TEST(TkdemoUnderManagerTest, TheModalPanelHasOneTitleBar) {
  RunningTool demo;
  ASSERT_TRUE(demo.Start({TKDEMO, "--panel"}, "tkdemo-panel"));
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", demo.Wid()}), 0);
  EXPECT_TRUE(OneTitleBar(demo.Wid(), 0, "tkdemo-panel-managed.png"));
  demo.Stop();
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
}

}  // namespace
