// pwpanel under a window manager (run by scripts/with-xvfb --wm): the
// manager's frame is the only frame, and what the manager does to the
// window (moving, minimising, restoring, closing) reaches the program.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "platform/x11/tests/x11_test_support.h"

namespace {

using namespace x11test;

// "<word> [<kind>] left top right bottom" as pwpanel prints it.
Box ReportedBox(const std::string& line, int words_before) {
  std::istringstream in(line);
  std::string word;
  for (int i = 0; i < words_before; ++i) in >> word;
  Box b;
  in >> b.left >> b.top >> b.right >> b.bottom;
  return b;
}

class PanelUnderManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(panel_.Start({PWPANEL}, "pwpanel")); }
  void TearDown() override { panel_.Stop(); }
  // The frame the manager drew, from the X window and the frame's sides.
  ::testing::AssertionResult Frame(Box* frame, Box* x_window) {
    Box sides;
    if (!XWindowBox(panel_.Wid(), x_window)) return ::testing::AssertionFailure() << "no geometry of the X window";
    if (!FrameSides(panel_.Wid(), &sides)) return ::testing::AssertionFailure() << "no _NET_FRAME_EXTENTS";
    *frame = Box{x_window->left - sides.left, x_window->top - sides.top, x_window->right + sides.right,
                 x_window->bottom + sides.bottom};
    return ::testing::AssertionSuccess();
  }

  RunningTool panel_;
};

TEST_F(PanelUnderManagerTest, TheManagersFrameIsTheOnlyFrame) {
  Box frame, x_window;
  ASSERT_TRUE(Frame(&frame, &x_window));
  EXPECT_GT(x_window.top - frame.top, 0) << "the manager draws a title bar above the X window";
  // The X window starts with the menu bar: the client area lies 19 pixels
  // below its top, at its left edge.
  EXPECT_EQ(panel_.X(0), x_window.left);
  EXPECT_EQ(panel_.Y(0), x_window.top + 19);
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", panel_.Wid()}), 0);
  fs::path screen = WorkDir() / "pwpanel-managed.png";
  ASSERT_EQ(RunTool({PW_GRAB, screen.string()}), 0);
  KeepForAPerson(screen);
  pw::Surface s;
  ASSERT_TRUE(ReadPng(screen.string(), &s));
  EXPECT_EQ(CaptionRows(s, Box{frame.left, frame.top, frame.right, panel_.Y(0)}), 0)
      << "rows of a caption of the layer's own between the frame's top " << frame.top << " and the client area";
}

TEST_F(PanelUnderManagerTest, AMoveByTheManagerIsTheWindowsNewPlace) {
  ASSERT_EQ(RunTool({"xdotool", "windowmove", "--sync", panel_.Wid(), "200", "150"}), 0);
  Box frame, x_window;
  ASSERT_TRUE(Frame(&frame, &x_window));
  std::string line;
  bool seen = false;
  while (!seen && panel_.WaitForLine("move ", &line)) {
    Box b = ReportedBox(line, 1);
    seen = b.left == frame.left && b.top == frame.top && b.right == frame.right && b.bottom == frame.bottom;
  }
  EXPECT_TRUE(seen) << "no move to the manager's frame " << frame << ":\n" << panel_.Log();
}

TEST_F(PanelUnderManagerTest, MinimiseAndRestoreByTheManager) {
  ASSERT_EQ(RunTool({"xdotool", "windowminimize", "--sync", panel_.Wid()}), 0);
  EXPECT_TRUE(panel_.WaitForLine("size 1 ")) << "no SIZE_MINIMIZED:\n" << panel_.Log();
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", panel_.Wid()}), 0);
  EXPECT_TRUE(panel_.WaitForLine("size 0 ")) << "no SIZE_RESTORED:\n" << panel_.Log();
}

// Under load the manager has been seen to unmap a window it minimises and
// mark it _NET_WM_STATE_HIDDEN at once, but to set WM_STATE only when the
// next request woke it, seconds later. Here the test gives the window that
// first word itself while WM_STATE stays normal: the mark alone minimises
// the window, and its going restores it.
TEST_F(PanelUnderManagerTest, TheManagersHiddenMarkAloneMinimisesAndRestores) {
  auto mark = [&](const std::string& atoms) {
    return RunTool({"xprop", "-id", panel_.Wid(), "-f", "_NET_WM_STATE", "32a", "-set", "_NET_WM_STATE", atoms});
  };
  ASSERT_EQ(mark("_NET_WM_STATE_HIDDEN"), 0);
  EXPECT_TRUE(panel_.WaitForLine("size 1 ")) << "no SIZE_MINIMIZED from the hidden mark:\n" << panel_.Log();
  ASSERT_EQ(mark(""), 0);
  EXPECT_TRUE(panel_.WaitForLine("size 0 ")) << "no SIZE_RESTORED when the mark went:\n" << panel_.Log();
}

TEST_F(PanelUnderManagerTest, TheManagersCloseEndsTheProgramWell) {
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", panel_.Wid()}), 0);
  // The manager's own binding for closing the active window.
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+F4"}), 0);
  EXPECT_EQ(panel_.WaitForEnd(), 0) << panel_.Log();
}

}  // namespace
