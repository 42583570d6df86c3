// The X11 backend against a real X server (run under scripts/with-xvfb):
// pwdemo's picture on the screen is the headless one, and xdotool's input
// reaches it as the messages a person's would.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/sys/proc/sys_process.h"
#include "platform/base/backend.h"
#include "x11_test_support.h"

namespace {

using namespace x11test;

// pwdemo running on the server, its report read from a log file.
class DemoTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(demo_.Start({PWDEMO}, "pwdemo")); }
  static void TearDownTestSuite() {
    demo_.Stop();
    std::error_code ec;
    fs::remove_all(WorkDir(), ec);
  }
  static bool WaitForLine(const std::string& prefix) { return demo_.WaitForLine(prefix); }
  static std::string Log() { return demo_.Log(); }

  static inline RunningTool demo_;
};

TEST_F(DemoTest, TheScreenShowsTheHeadlessPicture) {
  fs::path headless = WorkDir() / "pwdemo-headless.png";
  fs::path screen = WorkDir() / "pwdemo-screen.png";
  ASSERT_EQ(RunTool({PWDEMO, "--snapshot", headless.string()}), 0);
  ASSERT_EQ(RunTool({PW_GRAB, screen.string()}), 0);
  KeepForAPerson(headless);
  KeepForAPerson(screen);
  pw::Surface want, got;
  ASSERT_TRUE(ReadPng(headless.string(), &want));
  ASSERT_TRUE(ReadPng(screen.string(), &got));
  ASSERT_EQ(got.width, 1024);
  ASSERT_EQ(got.height, 768);
  ASSERT_LE(demo_.X(want.width), got.width);
  ASSERT_LE(demo_.Y(want.height), got.height);
  int differ = 0;
  std::string first;
  for (int y = 0; y < want.height; ++y) {
    for (int x = 0; x < want.width; ++x) {
      if (want.At(x, y) != got.At(demo_.X(x), demo_.Y(y))) {
        if (differ++ == 0) first = std::to_string(x) + "," + std::to_string(y);
      }
    }
  }
  EXPECT_EQ(differ, 0) << "pixels of the client area that differ from the headless picture, the first at " << first;
}

TEST_F(DemoTest, ClicksAndTheWheelArriveInTheChild) {
  ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(demo_.X(30)), std::to_string(demo_.Y(40)), "click", "1"}), 0);
  EXPECT_TRUE(WaitForLine("WM_LBUTTONDOWN 30 40")) << Log();
  EXPECT_TRUE(WaitForLine("WM_LBUTTONUP 30 40")) << Log();
  // Buttons 4 and 5 are the wheel, away from and towards the user.
  ASSERT_EQ(RunTool({"xdotool", "click", "4"}), 0);
  EXPECT_TRUE(WaitForLine("WM_MOUSEWHEEL 120")) << Log();
  ASSERT_EQ(RunTool({"xdotool", "click", "5"}), 0);
  EXPECT_TRUE(WaitForLine("WM_MOUSEWHEEL -120")) << Log();
}

TEST_F(DemoTest, TheKeypadWithThePointerOutside) {
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "1000", "740"}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "KP_Enter"}), 0);
  EXPECT_TRUE(WaitForLine("WM_KEYDOWN 0x0D ext=1")) << Log();
  // With Num Lock (xdotool switches it on for KP_7, and leaves it on) the
  // keypad types digits: the layer's Num Lock follows the server's.
  ASSERT_EQ(RunTool({"xdotool", "key", "KP_7"}), 0);
  EXPECT_TRUE(WaitForLine("WM_KEYDOWN 0x67 ext=0")) << Log();
  EXPECT_TRUE(WaitForLine("WM_CHAR '7'")) << Log();
}

TEST_F(DemoTest, TypedTextArrivesAsCharacters) {
  ASSERT_EQ(RunTool({"xdotool", "type", "aB"}), 0);
  EXPECT_TRUE(WaitForLine("WM_CHAR 'a'")) << Log();
  EXPECT_TRUE(WaitForLine("WM_CHAR 'B'")) << Log();
}

TEST_F(DemoTest, FocusLeavingAndComingBackIsActivation) {
  std::string root;
  ASSERT_EQ(RunTool({"xdotool", "search", "--maxdepth", "0", ""}, &root), 0);
  std::istringstream lines(root);
  std::string id;
  while (std::getline(lines, id) && (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)) {
  }
  ASSERT_FALSE(id.empty()) << "no root window id in: " << root;
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", id}), 0);
  EXPECT_TRUE(WaitForLine("WM_ACTIVATEAPP 0")) << Log();
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", demo_.Wid()}), 0);
  EXPECT_TRUE(WaitForLine("WM_ACTIVATEAPP 1")) << Log();
  // Keys reach the window again.
  ASSERT_EQ(RunTool({"xdotool", "key", "z"}), 0);
  EXPECT_TRUE(WaitForLine("WM_CHAR 'z'")) << Log();
}

TEST_F(DemoTest, DeleteWindowIsCloseAndTheDemoEndsWell) {
  ASSERT_EQ(RunTool({PW_XCLOSE, demo_.Wid()}), 0);
  EXPECT_TRUE(WaitForLine("WM_CLOSE")) << Log();
  EXPECT_EQ(demo_.WaitForEnd(), 0) << "pwdemo still runs 10 s after WM_CLOSE, or failed";
}

}  // namespace
