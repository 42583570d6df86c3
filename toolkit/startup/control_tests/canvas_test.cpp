// Canvases: input events by mask, double clicks, key codes, the hold
// timer, scrolling and cursors, fed through the window layer's input on
// virtual time.
#include <algorithm>

#include "toolkit/startup/tests/canvas_fixture.h"
#include "platform/controls/scrollbar.h"

namespace {

using tktest::CanvasTest;
namespace in = pw::input;

// Checks how a canvas turns mouse, key, timer and scroll input into toolkit events, and how it
// keeps its cursor id. Tests of input make a canvas with an event mask, queue steps of a delay and
// an action through Run, and then read the details that log collected for one kind of event. Mouse
// steps take screen points, so canvas points go through OnScreen first. The scroll test sends its
// window messages directly and needs no steps, and the cursor test reads the shown cursor straight
// after the call.
TEST_F(CanvasTest, MaskFourReportsPressesOnly) {
  CanvasView* c = tk_CreateCanvas(frame, TK_MASK_PRESS, 0, -1);
  ASSERT_NE(c, nullptr);
  pw::POINT a = OnScreen(c, 20, 20), b = OnScreen(c, 40, 30);
  Run({{10, [&] { in::MoveMouse(a.x, a.y); }},
       {10, [&] { in::Press(in::kLeft, a.x, a.y); }},
       {10, [&] { in::MoveMouse(b.x, b.y); }},
       {10, [&] { in::Release(in::kLeft, b.x, b.y); }},
       {10, [&] { in::MoveMouse(a.x, a.y); }}});
  EXPECT_EQ(log.Details(TK_KEY), std::vector<int>{TK_LEFT_PRESS});
  EXPECT_TRUE(log.Details(TK_MOUSE_MOVE).empty());
}

// The delays count from the step before. The second click comes 50 after the first and gives the
// double click, 451; the third comes 200 after that, within 500, and gives 452; the fourth comes
// 700 later and starts again at 448.
TEST_F(CanvasTest, APressWithin500MsOfADoubleClickIs452) {
  CanvasView* c = tk_CreateCanvas(frame, TK_MASK_PRESS, 0, -1);
  pw::POINT a = OnScreen(c, 20, 20);
  Run({{10, [&] { in::Click(in::kLeft, a.x, a.y); }},
       {50, [&] { in::Click(in::kLeft, a.x, a.y); }},
       {200, [&] { in::Click(in::kLeft, a.x, a.y); }},
       {700, [&] { in::Click(in::kLeft, a.x, a.y); }}});
  EXPECT_EQ(log.Details(TK_KEY), (std::vector<int>{448, 451, 452, 448}));
}

TEST_F(CanvasTest, KeyCodes) {
  CanvasView* c = tk_CreateCanvas(frame, TK_MASK_KEYS, 0, -1);
  pw::SetFocus(c->window());
  Run({{10, [] { in::KeyDown(pw::VK_SHIFT); }},
       {10, [] { in::Key(pw::VK_F10); }},
       {10, [] { in::KeyUp(pw::VK_SHIFT); }},
       {10, [] { in::Key(pw::VK_RETURN, true); }},
       {10, [] { in::Key(pw::VK_RETURN); }},
       {10, [] { in::Key('A'); }}});
  // Six steps give four details, since Shift alone reports nothing. F10 is 312 with 0x400 added
  // for Shift, Return sent with the flag is 257 and without it 13, and the letter arrives in lower
  // case because Shift is up again.
  EXPECT_EQ(log.Details(TK_KEY), (std::vector<int>{0x400 + 312, 257, 13, 'a'}))
      << "keys with a code are reported once, without their character";
}

TEST_F(CanvasTest, AHeldPressRepeatsEvent30AndEndsWithDetail0) {
  CanvasView* c = tk_CreateCanvas(frame, TK_MASK_PRESS, 0, -1);
  pw::POINT a = OnScreen(c, 20, 20);
  // The empty step lets another 100 pass after the release, so a timer still running would add
  // details behind the 0.
  Run({{10, [&] { in::Press(in::kLeft, a.x, a.y); }}, {200, [&] { in::Release(in::kLeft, a.x, a.y); }},
       {100, [] {}}});
  std::vector<int> held = log.Details(TK_BUTTON_HELD);
  ASSERT_FALSE(held.empty());
  EXPECT_EQ(held.back(), 0);
  long presses = std::count(held.begin(), held.end(), TK_LEFT_PRESS);
  EXPECT_GE(presses, 3);
  EXPECT_LE(presses, 4);
  EXPECT_EQ(std::count(held.begin(), held.end(), 0), 1);
}

TEST_F(CanvasTest, AScrollPastTheEndIsCutAndAtTheEndReportsNothing) {
  CanvasView* c = tk_CreateCanvas(frame, 0, 0, -1);
  tk_CreateVScrollBar(c, nullptr);
  tk_SetScrollRange(c->vscroll.get(), 20, 8);
  ASSERT_EQ(tk_ShowScrollBar(c, 1, 1), 1);
  EXPECT_EQ(tk_ShowScrollBar(c, 1, 1), 0) << "already shown";
  int last = 20 - 8;  // the last position a page of 8 of 20 can take
  // From 9 a page down would reach 17 but stops at 12 and reports 3. The line down finds no room,
  // and the jump to the top goes from 12 to 0 and reports -12.
  tk_SetScrollPosition(c->vscroll.get(), last - 3);
  pw::SendMessageW(c->window(), pw::WM_VSCROLL, pw::SB_PAGEDOWN, 0);
  pw::SendMessageW(c->window(), pw::WM_VSCROLL, pw::SB_LINEDOWN, 0);
  pw::SendMessageW(c->window(), pw::WM_VSCROLL, pw::SB_TOP, 0);
  std::vector<int> changes;
  for (const auto& e : log.events)
    if (e.kind == TK_VSCROLL) changes.push_back(e.y);
  int position = pw::GetScrollPos(c->window(), pw::SB_VERT);
  EXPECT_EQ(position, 0);
  ASSERT_EQ(changes.size(), 2u) << "the line down at the end reports nothing";
  EXPECT_EQ(changes[0], 3) << "a page of 8 is cut to the 3 left";
  EXPECT_EQ(changes[1], -last);
}

TEST_F(CanvasTest, Cursor21IsTheArrowAndTheAnswerIsThePreviousId) {
  CanvasView* c = tk_CreateCanvas(frame, 0, 0, -1);
  EXPECT_EQ(tk_SetCursor(c, 1), -1);
  EXPECT_EQ(headless_->CursorShown(), pw::IDC_IBEAM);
  EXPECT_EQ(tk_SetCursor(c, 21), 1);
  EXPECT_EQ(headless_->CursorShown(), pw::IDC_ARROW);
  EXPECT_EQ(tk_SetCursor(c, 26), 0) << "outside the table nothing changes";
  // The answer is 0 and not 21, so the arrow is kept as id 0, and the call with 26 stored nothing
  // in between.
  EXPECT_EQ(tk_SetCursor(c, 20), 0);
}

}  // namespace
