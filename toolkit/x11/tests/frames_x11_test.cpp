// tkdemo's frame scene on a real X server: xdotool drags the splitter bar,
// presses Shift+F10 over a canvas and chooses a menu entry from the
// keyboard; the screen is kept as a picture for a person.
#include <gtest/gtest.h>

#include <sstream>

#include "base/sys/sys_process.h"
#include "platform/x11/tests/x11_test_support.h"

namespace {

using namespace x11test;

struct Point {
  int x = 0, y = 0;
};

Point ParsePoint(const std::string& text) {
  Point p;
  char comma;
  std::istringstream in(text);
  in >> p.x >> comma >> p.y;
  return p;
}

TEST(FramesX11Test, DragKeysAndAMenuChoice) {
  fs::path log = WorkDir() / "frames.log";
  pid_t pid = 0;
  ASSERT_EQ(sys_StartProgram({TKDEMO, "--frames", "--log", log.string()}, pid), 0);
  size_t taken = 0;
  std::string line;
  ASSERT_TRUE(WaitForLine(log, &taken, "frames ", &line)) << ReadAll(log);
  std::istringstream words(line);
  std::string word, bar_text, canvas_text, main_window;
  words >> word >> bar_text >> canvas_text >> main_window;
  Point bar = ParsePoint(bar_text), canvas = ParsePoint(canvas_text);
  ASSERT_TRUE(WaitForLine(log, &taken, "event kind=1 ")) << ReadAll(log);

  // The bar's drag moves the pane below it: the upper canvas gets its new size.
  ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(bar.x), std::to_string(bar.y - 1), "mousedown", "1",
                     "mousemove", std::to_string(bar.x), std::to_string(bar.y + 20), "mousemove",
                     std::to_string(bar.x), std::to_string(bar.y + 40), "mouseup", "1"}),
            0);
  EXPECT_TRUE(WaitForLine(log, &taken, "event kind=13 ")) << ReadAll(log);

  ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(canvas.x), std::to_string(canvas.y), "click", "1"}), 0);
  EXPECT_TRUE(WaitForLine(log, &taken, "event kind=10 detail=448 ")) << ReadAll(log);
  ASSERT_EQ(RunTool({"xdotool", "key", "shift+F10"}), 0);
  EXPECT_TRUE(WaitForLine(log, &taken, "key 0x400+312")) << ReadAll(log);

  fs::path screen = WorkDir() / "tkdemo-frames.png";
  ASSERT_EQ(RunTool({PW_GRAB, screen.string()}), 0);
  fs::path keep = fs::path(KV_BINARY_DIR) / "toolkit" / "x11-snapshots";
  std::error_code ec;
  fs::create_directories(keep, ec);
  fs::copy_file(screen, keep / screen.filename(), fs::copy_options::overwrite_existing, ec);

  // File (Alt+F) opens with its first entry, Open, selected; Enter chooses it.
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+f"}), 0);
  ASSERT_TRUE(WaitForLine(log, &taken, "event kind=11 detail=100 ")) << "the pop-up opens: " << ReadAll(log);
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(WaitForLine(log, &taken, "event kind=11 detail=101 ")) << ReadAll(log);

  ASSERT_EQ(RunTool({PW_XCLOSE, main_window}), 0);
  EXPECT_TRUE(WaitForLine(log, &taken, "event kind=16 ")) << ReadAll(log);
  int status = -1;
  ASSERT_EQ(sys_WaitProgramFor(pid, kWaitMs, status), 0) << "tkdemo still runs 10 s after the close";
  EXPECT_EQ(status, 0);
  fs::remove_all(WorkDir(), ec);
}

}  // namespace
