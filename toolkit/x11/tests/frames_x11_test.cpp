// tkdemo's frame scene on a real X server: xdotool drags the splitter bar,
// presses Shift+F10 over a canvas and chooses a menu entry from the
// keyboard; the screen is kept as a picture for a person.
#include <gtest/gtest.h>

#include <sstream>

#include "tk_x11_support.h"

namespace {

using namespace tkx11;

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
  Scene s;
  ASSERT_TRUE(StartScene("--frames", "frames ", s));
  std::istringstream words(s.line);
  std::string word, bar_text, canvas_text, main_window;
  words >> word >> bar_text >> canvas_text >> main_window;
  Point bar = ParsePoint(bar_text), canvas = ParsePoint(canvas_text);

  // The bar's drag moves the pane below it: the upper canvas gets its new size.
  ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(bar.x), std::to_string(bar.y - 1), "mousedown", "1",
                     "mousemove", std::to_string(bar.x), std::to_string(bar.y + 20), "mousemove",
                     std::to_string(bar.x), std::to_string(bar.y + 40), "mouseup", "1"}),
            0);
  EXPECT_TRUE(WaitForLine(s.log, &s.taken, "event kind=13 ")) << ReadAll(s.log);

  ASSERT_EQ(RunTool({"xdotool", "mousemove", std::to_string(canvas.x), std::to_string(canvas.y), "click", "1"}), 0);
  EXPECT_TRUE(WaitForLine(s.log, &s.taken, "event kind=10 detail=448 ")) << ReadAll(s.log);
  ASSERT_EQ(RunTool({"xdotool", "key", "shift+F10"}), 0);
  EXPECT_TRUE(WaitForLine(s.log, &s.taken, "key 0x400+312")) << ReadAll(s.log);

  KeepScreen("tkdemo-frames.png");

  // File (Alt+F) opens with its first entry, Open, selected; Enter chooses it.
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+f"}), 0);
  ASSERT_TRUE(WaitForLine(s.log, &s.taken, "event kind=11 detail=100 ")) << "the pop-up opens: " << ReadAll(s.log);
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(WaitForLine(s.log, &s.taken, "event kind=11 detail=101 ")) << ReadAll(s.log);

  CloseAndWait(main_window, s.log, &s.taken, s.pid);
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
}

}  // namespace
