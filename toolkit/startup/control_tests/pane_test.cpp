// Panes: the layout of fixed and elastic panes, splitting, a splitter drag
// that stops where the lower pane would get too low, and removing a pane.
#include "toolkit/startup/tests/canvas_fixture.h"
#include "toolkit/frames/tk_panes.h"

namespace {

using tktest::CanvasTest;
namespace in = pw::input;

class PaneTest : public CanvasTest {
 protected:
  // Sizes the frame so that its client area is width x height.
  void ClientSize(int width, int height) {
    // The client rectangle starts at 0, so its right and bottom are its size. The difference to
    // the outer size is what the border and title take: with 516 outside and 500 inside, a wish
    // for 300 becomes 316.
    pw::RECT w, c;
    pw::GetWindowRect(frame->window(), &w);
    pw::GetClientRect(frame->window(), &c);
    pw::MoveWindow(frame->window(), w.left, w.top, width + (w.right - w.left) - c.right,
                   height + (w.bottom - w.top) - c.bottom, pw::TRUE);
  }
  static pw::RECT Where(ToolkitWindow* pane) {
    // The rectangle is relative to the parent, so it can be compared with the heights passed in,
    // wherever the frame stands on the screen.
    pw::RECT r;
    tk_GetRectInParent(pane, r);
    return r;
  }
  static int Height(ToolkitWindow* pane) {
    pw::RECT r = Where(pane);
    return r.bottom - r.top;
  }
};

TEST_F(PaneTest, TheElasticPaneTakesWhatTheFixedOnesLeave) {
  ClientSize(500, 400);
  CanvasView* a = tk_CreateCanvas(frame, 0, 9, 100);
  CanvasView* b = tk_CreateCanvas(frame, 0, 9, 120);
  CanvasView* elastic = tk_CreateCanvas(frame, 0, 9, 50);
  elastic->elastic = 1;
  // The pane became elastic after it was laid out, so the frame is resized to have the flag
  // applied. At 300 the pane gets 300 - 220 = 80, and back at 400 it gets 180.
  ClientSize(500, 300);
  ClientSize(500, 400);
  EXPECT_EQ(Where(a).top, 0);
  EXPECT_EQ(Height(a), 100);
  EXPECT_EQ(Where(b).top, 100);
  EXPECT_EQ(Height(b), 120);
  EXPECT_EQ(Where(elastic).top, 220);
  EXPECT_EQ(Height(elastic), 400 - 220) << "50 + (400 - 270)";
  // The sum is 100 + 120 + 180, so no part of the client area is left over.
  EXPECT_EQ(tk_UsedPaneHeight(frame), 400);
}

TEST_F(PaneTest, AnElasticPaneThatWouldEndAt15OrLessKeepsItsHeight) {
  ClientSize(500, 400);
  tk_CreateCanvas(frame, 0, 9, 100);
  tk_CreateCanvas(frame, 0, 9, 120);
  CanvasView* elastic = tk_CreateCanvas(frame, 0, 9, 50);
  elastic->elastic = 1;
  // The client height is 250, and the fixed panes take 220 of it.
  ClientSize(500, 270 + 30 - 50);  // leaves it 30
  EXPECT_EQ(Height(elastic), 30);
  // At 235 the pane would get 15, which is refused. It keeps 30 and so reaches 15 pixels below the
  // client area.
  ClientSize(500, 220 + 15);  // would leave it 15
  EXPECT_EQ(Height(elastic), 30);
  // One pixel more is accepted, which fixes the limit between 15 and 16.
  ClientSize(500, 220 + 16);
  EXPECT_EQ(Height(elastic), 16);
}

TEST_F(PaneTest, ADragStopsAtTheLastLineThatLeavesThePaneBelow15) {
  ClientSize(500, 400);
  // A height of -1 takes the whole free client area, here all 400.
  CanvasView* upper = tk_CreateCanvas(frame, 0, 0, -1);
  ASSERT_EQ(Height(upper), 400);
  CanvasView* lower = tk_CreateSplitter(upper, 200, 0);
  ASSERT_NE(lower, nullptr);
  // The splitter bar is a pane of the frame too: upper, bar, lower. It is 4 high, so the lower
  // pane starts at 204.
  ASSERT_EQ(frame->panes.size(), 3u);
  SplitterBar* bar = upper->bar_below;
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->lower, lower);
  EXPECT_EQ(Where(bar).top, 200);
  EXPECT_EQ(Where(lower).top, 204);
  pw::RECT client;
  pw::GetClientRect(lower->window(), &client);
  // The limit is measured on the client height of the lower pane. If that were 194, a drag of 179
  // would leave the 15 that is still allowed.
  int most = client.bottom - 15;  // the largest drag the lower pane allows
  pw::POINT start{100, 0};  // the bar's client area lies inside its border
  pw::ClientToScreen(bar->window(), &start);
  // The last two moves lie on both sides of the limit. The move to most is taken and the one a
  // pixel further is not, so the bar stays at most although the button is released beyond it.
  Run({{10, [&] { in::Press(in::kLeft, start.x, start.y); }},
       {10, [&] { in::MoveMouse(start.x, start.y + 50); }},
       {10, [&] { in::MoveMouse(start.x, start.y + most); }},
       {10, [&] { in::MoveMouse(start.x, start.y + most + 1); }},
       {10, [&] { in::Release(in::kLeft, start.x, start.y + most + 1); }}});
  EXPECT_EQ(Where(bar).top, 200 + most);
  EXPECT_EQ(Height(upper), 200 + most);
  EXPECT_EQ(Where(lower).top, 204 + most);
  pw::GetClientRect(lower->window(), &client);
  EXPECT_EQ(client.bottom, 15);
}

TEST_F(PaneTest, RemovingTheMiddlePaneGivesItsHeightAndBarToThePaneAbove) {
  ClientSize(500, 400);
  CanvasView* a = tk_CreateCanvas(frame, 0, 0, -1);
  CanvasView* b = tk_CreateSplitter(a, 100, 0);
  CanvasView* c = tk_CreateSplitter(b, 120, 0);
  // Three canvases and the two bars between them make five panes.
  ASSERT_EQ(frame->panes.size(), 5u);
  // These values are read before the removal, since the checks below compare the new layout with
  // the old one.
  int b_height = Height(b);
  pw::RECT c_before = Where(c);
  SplitterBar* lower_bar = b->bar_below;
  EXPECT_EQ(tk_RemovePane(b), 0);
  ASSERT_EQ(frame->panes.size(), 3u);
  // The pane above gets the removed height and the 4 pixels of the bar that goes with it. With b
  // 120 high, a grows from 100 to 224, the remaining bar stands at 224, and c does not move.
  EXPECT_EQ(Height(a), 100 + b_height + 4);
  EXPECT_EQ(a->bar_below, lower_bar);
  EXPECT_EQ(lower_bar->upper, a);
  EXPECT_EQ(Where(c).top, c_before.top);
  EXPECT_EQ(Where(lower_bar).top, 100 + b_height + 4);
  EXPECT_EQ(tk_RemovePane(nullptr), -1);
}

TEST_F(PaneTest, HidingAPaneGivesItsRoomToTheElasticOne) {
  ClientSize(500, 400);
  CanvasView* fixed = tk_CreateCanvas(frame, 0, 9, 100);
  CanvasView* elastic = tk_CreateCanvas(frame, 0, 9, 300);
  elastic->elastic = 1;
  // No resize is needed here: hiding the pane lays the frame out again, and the elastic pane grows
  // from 300 to 400.
  EXPECT_EQ(tk_ShowPane(fixed, 0), 0);
  EXPECT_EQ(tk_ShowPane(fixed, 0), -1) << "already hidden";
  EXPECT_EQ(Where(elastic).top, 0);
  EXPECT_EQ(Height(elastic), 400);
}

}  // namespace
