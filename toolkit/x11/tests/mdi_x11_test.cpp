// tkdemo's MDI scene on a real X server: the frame shows its icon record as
// the window's icon and icon name, xdotool goes from child to child with
// Ctrl+F6 and chooses each child's own menu entry, the screen is kept as a
// picture for a person, and SIGTERM ends the program as closing it does.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "tk_x11_support.h"

namespace {

using namespace tkx11;

TEST(MdiX11Test, IconChildrenMenusAndTheEndOfTheSession) {
  Scene s;
  ASSERT_TRUE(StartScene("--mdi", "mdi ", s));
  std::string main_window = s.line.substr(4);

  std::string printed;
  ASSERT_EQ(RunTool({"xprop", "-id", main_window, "_NET_WM_ICON_NAME", "WM_ICON_NAME", "_NET_WM_ICON"}, &printed), 0);
  EXPECT_NE(printed.find("_NET_WM_ICON_NAME(UTF8_STRING) = \"tkdemo icon\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("WM_ICON_NAME(STRING) = \"tkdemo icon\""), std::string::npos) << printed;
  EXPECT_NE(printed.find("Icon (16 x 16)"), std::string::npos) << printed;

  // Two is active (made last); Ctrl+F6 goes to one, whose Edit holds Copy.
  ASSERT_EQ(RunTool({"xdotool", "key", "ctrl+F6"}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+e"}), 0);
  ASSERT_TRUE(WaitForLine(s.log, &s.taken, "event kind=11 detail=301 ")) << "the pop-up opens: " << ReadAll(s.log);
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(WaitForLine(s.log, &s.taken, "event kind=11 detail=201 ")) << ReadAll(s.log);

  // Back to two: its Edit holds Paste.
  ASSERT_EQ(RunTool({"xdotool", "key", "ctrl+F6"}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+e"}), 0);
  ASSERT_TRUE(WaitForLine(s.log, &s.taken, "event kind=11 detail=302 ")) << "the pop-up opens: " << ReadAll(s.log);
  KeepScreen("tkdemo-mdi.png");
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(WaitForLine(s.log, &s.taken, "event kind=11 detail=202 ")) << ReadAll(s.log);

  ASSERT_EQ(kill(s.pid, SIGTERM), 0);
  EXPECT_TRUE(WaitForLine(s.log, &s.taken, "event kind=16 ")) << ReadAll(s.log);
  int status = -1;
  ASSERT_EQ(sys_WaitProgramFor(s.pid, kWaitMs, status), 0) << "tkdemo still runs 10 s after SIGTERM";
  EXPECT_EQ(status, 0);
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
}

}  // namespace
