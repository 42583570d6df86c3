// Bubble help on virtual time: resting shows the bubble after five ticks
// and hides it after fifty, not again while resting; the next control
// within four ticks shows at once; the right screen edge; a footer-only
// help.
#include <memory>

#include "toolkit/startup/tests/canvas_fixture.h"
#include "toolkit/controls/tk_bubble.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/controls/tk_panel.h"

namespace {

namespace in = pw::input;
using tktest::CanvasTest;

// Two buttons with bubble help on a panel of the main frame. Each test moves the pointer by script
// and looks at the bubbles at set times.
class BubbleTest : public CanvasTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, since the font and the panel need its frame.
    CanvasTest::SetUp();
    tk_CreateToolkitFont(frame->window());
    panel.reset(tk_CreatePanel(frame, WString("Tools"), 200, 60, WString(""), WString(""), 1, nullptr));
    a.reset(tk_CreatePushButton(panel.get(), WString("Save"), 1, nullptr));
    b.reset(tk_CreatePushButton(panel.get(), WString("Load"), 2, nullptr));
    tk_AttachBubbleHelp(a.get(), WString("Saves the file"), WString(""));
    tk_AttachBubbleHelp(b.get(), WString("Loads a file"), WString(""));
    pw::MoveWindow(panel->window(), 100, 100, 300, 100, pw::TRUE);
    tk_ShowPanel(panel.get(), 1, 0);
  }
  void TearDown() override {
    // The buttons go before the panel that holds them, and the panel before the base takes down
    // the frame.
    a.reset();
    b.reset();
    panel.reset();
    CanvasTest::TearDown();
  }
  // The result is in screen coordinates, so it has to be taken after the window's last move.
  pw::POINT Middle(ToolkitWindow* v) {
    pw::RECT r;
    pw::GetWindowRect(v->window(), &r);
    return pw::POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Only for views that have had help attached: bubble() is used without a null check.
  bool Shown(ToolkitView* v) { return pw::IsWindowVisible(v->bubble()->window()) != 0; }

  std::unique_ptr<PanelWindow> panel;
  std::unique_ptr<PushButton> a;
  std::unique_ptr<PushButton> b;
};

TEST_F(BubbleTest, RestingShowsAtTickFiveHidesAtTickFiftyAndNotAgain) {
  pw::POINT p = Middle(a.get());
  std::vector<bool> seen;
  auto look = [&] { seen.push_back(Shown(a.get())); };
  // Each delay counts from the step before, and the times fit a tick of 200. The first look comes
  // 900 after the move, past tick 4 at 800; the second at 1100, past tick 5 at 1000. Hiding is due
  // 50 ticks later, at 11000, between the looks at 10900 and 11100.
  Run({{10, [&] { in::MoveMouse(p.x, p.y); }},
       {900, look},            // tick 4
       {200, look},            // tick 5: shown
       {9800, look},           // 49 ticks after showing
       {200, look},            // 50: hidden
       {10000, look}});        // still resting: not again
  EXPECT_EQ(seen, (std::vector<bool>{false, true, true, false, false}));
}

TEST_F(BubbleTest, TheNextControlWithinFourTicksShowsAtOnce) {
  pw::POINT pa = Middle(a.get()), pb = Middle(b.get());
  bool b_at_once = false, a_still = true;
  // The first bubble is up after 1100. The second button is then looked at only 310 after the
  // pointer reaches it, far short of the 1000 that a first rest needs.
  Run({{10, [&] { in::MoveMouse(pa.x, pa.y); }},
       {1100, [&] { in::MoveMouse(pb.x, pb.y); }},
       {300, [&] { in::MoveMouse(pb.x + 1, pb.y); }},
       {10, [&] {
          b_at_once = Shown(b.get());
          a_still = Shown(a.get());
        }}});
  EXPECT_TRUE(b_at_once);
  EXPECT_FALSE(a_still);
}

TEST_F(BubbleTest, ABubbleAtTheRightEdgeStaysOnScreen) {
  int screen = pw::GetSystemMetrics(pw::SM_CXSCREEN);
  // The panel is 120 wide but starts 90 before the edge, so it hangs 30 past the screen.
  pw::MoveWindow(panel->window(), screen - 90, 100, 120, 100, pw::TRUE);
  pw::POINT p = Middle(a.get());
  Run({{10, [&] { in::MoveMouse(p.x, p.y); }}, {1100, [] {}}});
  ASSERT_TRUE(Shown(a.get()));
  pw::RECT r;
  pw::GetWindowRect(a->bubble()->window(), &r);
  EXPECT_EQ(r.right, screen);
  EXPECT_LT(r.left, p.x + 16) << "shifted left from beside the pointer";
}

TEST_F(BubbleTest, AnEmptyHelpTextChangesOnlyTheFooter) {
  frame->CreateFooter(WString("ready"), WString(""));
  // The button already has help from the set-up; attaching again with an empty bubble text must
  // leave it with a footer text alone.
  BubbleHelp* help = tk_AttachBubbleHelp(a.get(), WString(""), WString("Saves the file"));
  ASSERT_NE(help, nullptr);
  EXPECT_EQ(help->frame, frame);
  pw::POINT p = Middle(a.get());
  std::string during;
  Run({{10, [&] { in::MoveMouse(p.x, p.y); }},
       {1100, [&] { during = frame->footer()->text(0).ToLatin1(); }},
       {10, [] { in::MoveMouse(5, 5); }},
       {300, [] {}}});
  EXPECT_EQ(during, "Saves the file");
  EXPECT_FALSE(Shown(a.get()));
  // Leaving the button sets the footer to one blank; the earlier "ready" does not come back.
  EXPECT_EQ(frame->footer()->text(0).ToLatin1(), " ");
}

}  // namespace
