// The frame the layer draws itself on a bare X server (no window manager):
// pwpanel's caption buttons close, maximise, minimise and restore it, its caption
// moves it and its sizing border sizes it, each driven by xdotool.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "x11_test_support.h"

namespace {

using namespace x11test;

// The layer's frame: a sizing frame of 4 pixels, then an 18-pixel caption
// with buttons 16 by 14 two pixels in from its right end and top (close,
// then two pixels apart maximise/restore and minimise).
constexpr int kFrame = 4;

struct Point {
  int x = 0, y = 0;
};

Point CloseButton(const Box& b) { return Point{b.right - kFrame - 2 - 8, b.top + kFrame + 2 + 7}; }
Point MaximizeButton(const Box& b) { return Point{b.right - kFrame - 2 - 16 - 2 - 8, b.top + kFrame + 2 + 7}; }

class DrawnFrameTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(panel_.Start({PWPANEL}, "pwpanel-frame")); }
  void TearDown() override {
    panel_.Stop();
    std::error_code ec;
    fs::remove_all(WorkDir(), ec);
  }
  // The window rectangle of the last line that starts with `prefix`
  // ("size <kind> ..." or "move ...") within 10 s.
  bool NextBox(const std::string& prefix, Box* out) {
    std::string line;
    if (!panel_.WaitForLine(prefix, &line)) return false;
    std::istringstream in(line.substr(prefix.size()));
    in >> out->left >> out->top >> out->right >> out->bottom;
    return true;
  }
  static int Click(Point p) {
    return RunTool({"xdotool", "mousemove", std::to_string(p.x), std::to_string(p.y), "click", "1"});
  }
  static int Drag(Point from, Point to) {
    return RunTool({"xdotool", "mousemove", std::to_string(from.x), std::to_string(from.y), "mousedown", "1",
                    "mousemove", std::to_string((from.x + to.x) / 2), std::to_string((from.y + to.y) / 2),
                    "mousemove", std::to_string(to.x), std::to_string(to.y), "mouseup", "1"});
  }
  // The window rectangle now: the client origin reported at the start, less
  // the frame, caption and menu bar, and pwpanel's size.
  Box Start() const {
    int left = panel_.X(0) - kFrame;
    int top = panel_.Y(0) - kFrame - 18 - 19;
    return Box{left, top, left + 340, top + 280};
  }

  RunningTool panel_;
};

TEST_F(DrawnFrameTest, MaximiseFillsTheScreenMinimiseLeavesAStripAndRestoreGivesTheOldRectangle) {
  Box before = Start();
  ASSERT_EQ(Click(MaximizeButton(before)), 0);
  Box maximised;
  ASSERT_TRUE(NextBox("size 2 ", &maximised)) << panel_.Log();
  EXPECT_LE(maximised.left, 0);
  EXPECT_LE(maximised.top, 0);
  EXPECT_GE(maximised.right, 1024);
  EXPECT_GE(maximised.bottom, 768);
  ASSERT_EQ(Click(MaximizeButton(maximised)), 0);  // now the restore button
  Box restored;
  ASSERT_TRUE(NextBox("size 0 ", &restored)) << panel_.Log();
  EXPECT_EQ(restored.left, before.left);
  EXPECT_EQ(restored.top, before.top);
  EXPECT_EQ(restored.right, before.right);
  EXPECT_EQ(restored.bottom, before.bottom);

  // Minimised it is a strip at its place, whose restore button gives the
  // old rectangle again.
  Point minimize{MaximizeButton(restored).x - 16, MaximizeButton(restored).y};
  ASSERT_EQ(Click(minimize), 0);
  Box strip;
  ASSERT_TRUE(NextBox("size 1 ", &strip)) << panel_.Log();
  EXPECT_EQ(strip.left, before.left);
  EXPECT_LT(strip.bottom - strip.top, 60);
  ASSERT_EQ(Click(MaximizeButton(strip)), 0);
  ASSERT_TRUE(NextBox("size 0 ", &restored)) << panel_.Log();
  EXPECT_EQ(restored.right, before.right);
  EXPECT_EQ(restored.bottom, before.bottom);
}

TEST_F(DrawnFrameTest, TheCaptionMovesAndTheBorderSizes) {
  Box before = Start();
  ASSERT_EQ(Drag(Point{before.left + 100, before.top + 12}, Point{before.left + 130, before.top + 32}), 0);
  Box moved;
  do {
    ASSERT_TRUE(NextBox("move ", &moved)) << panel_.Log();
  } while (moved.left != before.left + 30);
  EXPECT_EQ(moved.top, before.top + 20);
  EXPECT_EQ(moved.right - moved.left, 340) << "a move keeps the size";

  ASSERT_EQ(Drag(Point{moved.right - 2, moved.bottom - 2}, Point{moved.right + 38, moved.bottom + 28}), 0);
  Box sized;
  do {
    ASSERT_TRUE(NextBox("size 0 ", &sized)) << panel_.Log();
  } while (sized.right != moved.right + 40);
  EXPECT_EQ(sized.bottom, moved.bottom + 30);
  EXPECT_EQ(sized.left, moved.left) << "the corner opposite stays";
  EXPECT_EQ(sized.top, moved.top);
}

TEST_F(DrawnFrameTest, TheCloseButtonEndsTheProgramWell) {
  fs::path screen = WorkDir() / "pwpanel-caption.png";
  ASSERT_EQ(RunTool({PW_GRAB, screen.string()}), 0);
  KeepForAPerson(screen);
  ASSERT_EQ(Click(CloseButton(Start())), 0);
  EXPECT_EQ(panel_.WaitForEnd(), 0) << panel_.Log();
}

}  // namespace
