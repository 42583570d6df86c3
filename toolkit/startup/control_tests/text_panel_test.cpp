// The text output panel: incremental scrolling at the end of the view, the
// trim in batches, TAB expansion, one re-layout per size, and leaving the
// event chain when it goes.
#include <memory>
#include <string>

#include "toolkit/startup/tests/canvas_fixture.h"
#include "platform/core/paint.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/frames/tk_text_panel.h"

namespace {

using tktest::CanvasTest;

// The program at the head of the chain: passes everything on.
class Head : public ToolkitProgram {
 public:
  // The count goes up before the event is passed on, so it also covers events that find nothing
  // behind the head. At the end of the chain the answer is 0.
  int HandleEvent(const ToolkitEvent& e) override {
    ++seen;
    return next() != nullptr ? next()->HandleEvent(e) : 0;
  }
  int seen = 0;
};

class TextPanelTest : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    tk_SetProgram(&head);
    canvas = tk_CreateCanvas(frame, 0, 0, 200);
  }
  // The panel goes before the base fixture takes down the windows: its destructor unlinks it from
  // behind the head, which is still there as a member.
  void TearDown() override {
    panel.reset();
    CanvasTest::TearDown();
  }
  // The assignment destroys an earlier panel before the new one attaches, so two panels of this
  // fixture are not in the chain together.
  void Attach(int limit) {
    panel = std::make_unique<TextPanel>();
    panel->Attach(frame, canvas, limit);
  }
  // Gives the view a client height of exactly rows lines.
  void ViewRows(int rows) {
    pw::RECT w, c;
    tk_GetRectInParent(canvas, w);
    pw::GetClientRect(canvas->window(), &c);
    // The window is resized by its outer height, so the difference between wanted and present
    // client height is added to it. With an outer height of 200, a client height of 196 and 160
    // wanted, the window becomes 164 high.
    int want = rows * panel->line_height();
    pw::MoveWindow(canvas->window(), w.left, w.top, w.right - w.left, (w.bottom - w.top) + want - c.bottom, pw::TRUE);
    // The loop start is handed straight to the panel, with the canvas as its target. A failed
    // ASSERT below leaves this helper, not the calling test.
    ToolkitEvent start;
    start.kind = TK_LOOP_START;
    start.target = canvas;
    panel->HandleEvent(start);
    ASSERT_EQ(tk_GetViewHeight(canvas), want);
  }
  void Log(int from, int to) {
    for (int i = from; i <= to; ++i) panel->LogMess("line " + std::to_string(i));
  }

  Head head;
  CanvasView* canvas = nullptr;
  std::unique_ptr<TextPanel> panel;
};

TEST_F(TextPanelTest, ATenLineViewScrollsOneLineAtTheNinthLine) {
  Attach(1000);
  ViewRows(10);
  Log(1, 1);
  EXPECT_EQ(panel->lines().front().box.top, 0);
  EXPECT_EQ(panel->lines().front().box.left, 0);
  Log(2, 8);
  EXPECT_EQ(tk_ScrollAreaCount(), 0);
  // In a view of ten lines the first eight cause no scroll; the ninth moves the view by one line
  // height, before the tenth row is used.
  Log(9, 9);
  EXPECT_EQ(tk_ScrollAreaCount(), 1);
  EXPECT_EQ(panel->transform().ty, static_cast<float>(panel->line_height()));
  Log(10, 300);
  EXPECT_EQ(tk_ScrollAreaCount(), 292) << "every further line scrolls by one line";
}

TEST_F(TextPanelTest, TrimsInBatchesOfATenthOfTheLimit) {
  struct Case {
    int limit, lines, kept;
    const char* first;
  };
  const Case cases[] = {
      {5, 50, 50, "line 1"},     {20, 22, 22, "line 1"},       {20, 23, 21, "line 3"},
      {1000, 1100, 1100, "line 1"}, {1000, 1101, 1001, "line 101"},
  };
  for (const Case& c : cases) {
    Attach(c.limit);
    Log(1, c.lines);
    EXPECT_EQ(panel->line_count(), c.kept) << c.limit << " " << c.lines;
    EXPECT_EQ(static_cast<int>(panel->lines().size()), c.kept);
    EXPECT_EQ(panel->lines().front().text, c.first) << c.limit << " " << c.lines;
    EXPECT_EQ(panel->lines().front().box.top, 0) << "the lines are laid out again from the top";
    panel.reset();
  }
}

TEST_F(TextPanelTest, ATabAtColumnThreeGivesFiveBlanks) {
  Attach(1000);
  // The text fills columns 0 to 2, so the tab at column 3 is padded up to column 8, where X lands:
  // 3 + 5 + 1 = 9 characters.
  panel->LogMess("abc\tX");
  EXPECT_EQ(panel->lines().back().text, "abc     X");
  EXPECT_EQ(panel->lines().back().length, 9u);
}

TEST_F(TextPanelTest, ASizeThenAPaintLaysOutOnce) {
  Attach(1000);
  Log(1, 5);
  // Read after the logging, so layouts done while adding lines do not count.
  int before = panel->layout_count();
  pw::MoveWindow(canvas->window(), 0, 0, 300, 150, pw::TRUE);  // WM_SIZE: event 13
  pw::InvalidateRect(canvas->window(), nullptr, pw::FALSE);
  pw::UpdateWindow(canvas->window());  // event 12
  // This second paint follows no change of size, so the count must stay where the first paint left
  // it.
  pw::InvalidateRect(canvas->window(), nullptr, pw::FALSE);
  pw::UpdateWindow(canvas->window());
  EXPECT_EQ(panel->layout_count(), before + 1);
}

TEST_F(TextPanelTest, APanelThatIsGoneGetsNoEvent) {
  Attach(1000);
  EXPECT_EQ(head.next(), panel.get());
  panel.reset();
  EXPECT_EQ(head.next(), nullptr);
  tk_PostEvent(nullptr, TK_RESIZE, 0, 0, 10, 10, nullptr, nullptr, canvas->window(), 0);
  // One event in total: the posted one reached the head and ended there, and attaching the panel
  // had sent none through it.
  EXPECT_EQ(head.seen, 1);
}

}  // namespace
