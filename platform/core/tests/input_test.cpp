// Input: hit testing, client coordinates, double clicks, keys, focus and
// activation order.
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

using InputTest = PlatformTest;

// The macros read each half as a signed 16-bit number, so a point left of or above the client area
// stays negative. LOWORD would turn -10 into 65526.
POINT ClientPoint(const Seen& s) { return POINT{GET_X_LPARAM(s.l), GET_Y_LPARAM(s.l)}; }

TEST_F(InputTest, ClickOverGrandchildArrivesInItsClientCoordinates) {
  HWND top = Top(100, 50, 400, 300);               // client at 104, 72 (frame 4, caption 18)
  HWND child = Child(top, 20, 30, 200, 150);       // no frame: client at 124, 102
  HWND grand = Child(child, 10, 5, 50, 40, 3, WS_CHILD | WS_VISIBLE | WS_BORDER);  // client at 135, 108
  Log().clear();
  // The grandchild's window starts at 124 + 10, 102 + 5 = 134, 107, and its border moves the
  // client area in by 1 to 135, 108. The click at 140, 118 must therefore arrive as 5, 10.
  input::Click(input::kLeft, 140, 118);
  Pump();
  // No window is named here, so the count covers the whole log: one press in all means that
  // neither the child nor the top window got a copy.
  auto downs = Of(WM_LBUTTONDOWN);
  ASSERT_EQ(downs.size(), 1u);
  EXPECT_EQ(downs[0].hwnd, grand);
  EXPECT_EQ(ClientPoint(downs[0]).x, 5);
  EXPECT_EQ(ClientPoint(downs[0]).y, 10);
  EXPECT_EQ(downs[0].w & MK_LBUTTON, MK_LBUTTON);
  auto ups = Of(WM_LBUTTONUP, grand);
  ASSERT_EQ(ups.size(), 1u);
  EXPECT_EQ(ups[0].w & MK_LBUTTON, 0u) << "the released button is no longer down";
  // WM_SETCURSOR comes before the press, with the hit code and the message.
  auto cursors = Of(WM_SETCURSOR, grand);
  ASSERT_FALSE(cursors.empty());
  EXPECT_EQ(LOWORD(static_cast<std::uintptr_t>(cursors[0].l)), HTCLIENT);
  EXPECT_EQ(HIWORD(static_cast<std::uintptr_t>(cursors[0].l)), WM_LBUTTONDOWN);
  EXPECT_EQ(headless_->CursorShown(), IDC_ARROW);
  // The frame of the grandchild is non-client.
  Log().clear();
  // 134, 107 is the corner pixel of the grandchild's border, one pixel up and left of its client
  // area.
  input::Press(input::kLeft, 134, 107);
  Pump();
  auto nc = Of(WM_NCLBUTTONDOWN, grand);
  ASSERT_EQ(nc.size(), 1u);
  EXPECT_EQ(nc[0].w, static_cast<WPARAM>(HTBORDER));
  EXPECT_EQ(GET_X_LPARAM(nc[0].l), 134) << "non-client presses carry screen coordinates";
  (void)child;
}

// One pair of clicks: classDbl picks a class with or without CS_DBLCLKS, delayMs and dx separate
// the two clicks in virtual time and in pixels, and second is the message the second press must
// arrive as.
struct DoubleCase {
  const char* name;
  bool classDbl;
  int delayMs;
  int dx;
  UINT second;
};

TEST_F(InputTest, SecondPressIsDoubleClickOnlyWithinTimeDistanceAndClassStyle) {
  RegisterRecording(u"dbl", CS_DBLCLKS);
  // Both limits are inclusive: the first case sits on them at once, 500 ms and 4 pixels. Each
  // other case breaks a single condition and keeps the rest, so a failure points at the rule that
  // went wrong.
  const DoubleCase cases[] = {
      {"within 500 ms and 4 px, CS_DBLCLKS", true, 500, 4, WM_LBUTTONDBLCLK},
      {"no CS_DBLCLKS", false, 100, 0, WM_LBUTTONDOWN},
      {"after 501 ms", true, 501, 0, WM_LBUTTONDOWN},
      {"5 px away", true, 100, 5, WM_LBUTTONDOWN},
  };
  for (const DoubleCase& c : cases) {
    HWND h = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE, c.classDbl ? u"dbl" : u"rec");
    Pump();
    Log().clear();
    input::Click(input::kLeft, 50, 50);
    // The clock moves between the clicks while neither has been delivered yet. Time must therefore
    // count from click to click; measured at delivery, the gap would be 0 and the 501 ms case
    // would turn into a double click.
    headless_->GetVirtualClock().Advance(c.delayMs);
    input::Click(input::kLeft, 50 + c.dx, 50);
    Pump();
    std::vector<UINT> presses;
    for (const Seen& s : Log()) {
      if (s.hwnd == h && (s.msg == WM_LBUTTONDOWN || s.msg == WM_LBUTTONDBLCLK)) presses.push_back(s.msg);
    }
    ASSERT_EQ(presses.size(), 2u) << c.name;
    EXPECT_EQ(presses[0], WM_LBUTTONDOWN) << c.name;
    EXPECT_EQ(presses[1], c.second) << c.name;
    DestroyWindow(h);
    // Every case begins at the same point, so the clock is taken well past the 500 ms limit to
    // keep the last press of one case from pairing with the first press of the next.
    headless_->GetVirtualClock().Advance(1000);
  }
}

TEST_F(InputTest, ThirdQuickPressStartsANewPair) {
  RegisterRecording(u"dbl", CS_DBLCLKS);
  HWND h = Top(0, 0, 300, 200, WS_POPUP | WS_VISIBLE, u"dbl");
  Pump();
  Log().clear();
  // The presses come at 0, 100, 200 and 300 ms in one place, so each is close enough to the one
  // before to pair with it. The third is still a plain press, because a double click uses up its
  // pair.
  for (int i = 0; i < 4; ++i) {
    input::Click(input::kLeft, 50, 50);
    headless_->GetVirtualClock().Advance(100);
  }
  Pump();
  std::vector<UINT> presses;
  for (const Seen& s : Log()) {
    if (s.hwnd == h && (s.msg == WM_LBUTTONDOWN || s.msg == WM_LBUTTONDBLCLK)) presses.push_back(s.msg);
  }
  EXPECT_EQ(presses, (std::vector<UINT>{WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK}));
}

TEST_F(InputTest, DisabledOrHiddenWindowGetsNothing) {
  HWND top = Top(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND disabled = Child(top, 10, 10, 100, 100, 1, WS_CHILD | WS_VISIBLE | WS_DISABLED);
  HWND hidden = Child(top, 200, 10, 100, 100, 2, WS_CHILD);
  Pump();
  Log().clear();
  // The first point lies in the disabled child (10 to 110), the second where the hidden child
  // would be (200 to 300), and the move is over the disabled child again.
  input::Click(input::kLeft, 50, 50);
  input::Click(input::kLeft, 250, 50);
  input::MoveMouse(60, 60);
  Pump();
  // Any logged message counts here, not just the presses, so a cursor or move message to either
  // child would fail too.
  for (const Seen& s : Log()) {
    EXPECT_NE(s.hwnd, disabled) << "message " << s.msg << " reached the disabled window";
    EXPECT_NE(s.hwnd, hidden) << "message " << s.msg << " reached the hidden window";
  }
  EXPECT_EQ(Of(WM_LBUTTONDOWN, top).size(), 2u) << "the points fell through to the parent";

  // A disabled top-level window (the owner of a modal box) takes no input at all.
  EnableWindow(top, FALSE);
  Log().clear();
  input::Click(input::kLeft, 50, 50);
  input::KeyDown('A');
  Pump();
  // Only mouse and key messages are ruled out; the window may still hear others while it is
  // disabled.
  for (const Seen& s : Log()) {
    EXPECT_FALSE(s.msg >= WM_MOUSEFIRST && s.msg <= WM_MOUSELAST) << "mouse message " << s.msg;
    EXPECT_FALSE(s.msg == WM_KEYDOWN || s.msg == WM_SYSKEYDOWN) << "key message " << s.msg;
  }
}

TEST_F(InputTest, WindowLeftOfTheScreenKeepsNegativeCoordinates) {
  HWND h = Top(-40, -25, 200, 100, WS_POPUP | WS_VISIBLE);
  RECT r;
  GetWindowRect(h, &r);
  EXPECT_EQ(r.left, -40);
  EXPECT_EQ(r.top, -25);
  auto moves = Of(WM_MOVE, h);
  ASSERT_FALSE(moves.empty());
  EXPECT_EQ(GET_X_LPARAM(moves.back().l), -40);
  EXPECT_EQ(GET_Y_LPARAM(moves.back().l), -25);
  HWND child = Child(h, -10, 5, 50, 50);
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, -50);
  // With the capture, a point left of the window arrives with a negative x.
  SetCapture(child);
  Log().clear();
  // The child's corner is at -40 - 10 = -50, -25 + 5 = -20 on the screen. The point -60, 0 is
  // therefore -10, 20 for the child: outside it, and delivered only because of the capture.
  input::MoveMouse(-60, 0);
  Pump();
  auto m = Of(WM_MOUSEMOVE, child);
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(GET_X_LPARAM(m[0].l), -10);
  EXPECT_EQ(GET_Y_LPARAM(m[0].l), 20);
  ReleaseCapture();
  EXPECT_EQ(Of(WM_CAPTURECHANGED, child).size(), 1u);
}

// While a modal box is up, its disabled owner's code cannot take the focus
// away from it: the box keeps hearing the keys.
TEST_F(InputTest, AWindowOfADisabledOwnerTakesNoFocusFromTheActiveBox) {
  HWND owner = Top(0, 0, 400, 300, WS_POPUP | WS_VISIBLE);
  HWND inside = Child(owner, 10, 10, 100, 100, 1);
  HWND box = Top(50, 50, 200, 100, WS_POPUP | WS_VISIBLE);
  HWND button = Child(box, 10, 10, 50, 20, 2);
  EnableWindow(owner, FALSE);
  SetFocus(button);
  ASSERT_EQ(GetFocus(), button);
  // SetFocus answers the window that had the focus before. The button has it, so a null result can
  // only mean that the call was refused.
  EXPECT_EQ(SetFocus(inside), nullptr);
  EXPECT_EQ(SetFocus(owner), nullptr);
  EXPECT_EQ(GetFocus(), button);
  EXPECT_EQ(GetActiveWindow(), box);
  Log().clear();
  input::Key(VK_RETURN);
  Pump();
  EXPECT_EQ(Of(WM_KEYDOWN, button).size(), 1u);
  EnableWindow(owner, TRUE);
  SetFocus(inside);
  EXPECT_EQ(GetFocus(), inside) << "enabled again, it takes the focus";
}

TEST_F(InputTest, KeysTypedCharactersAndSystemKeys) {
  HWND h = Top(0, 0, 200, 100);
  SetFocus(h);
  Log().clear();
  // Shift is held for the first A and released before the second, which gives "A" and then "a".
  // The two Enters add the two carriage returns.
  input::KeyDown(VK_SHIFT);
  input::Key('A');
  input::KeyUp(VK_SHIFT);
  input::Key('A');
  input::Key(VK_RETURN, true);  // keypad Enter
  input::Key(VK_RETURN);
  input::Key(VK_NUMPAD0 + 7);
  input::KeyDown(VK_MENU);
  input::Key('X');
  input::KeyUp(VK_MENU);
  input::Key(VK_F10);
  Pump();
  std::u16string typed;
  for (const Seen& s : Of(WM_CHAR, h)) typed.push_back(static_cast<char16_t>(s.w));
  EXPECT_EQ(typed, u"Aa\r\r") << "keypad 7 types nothing while Num Lock is off";
  auto enters = Of(WM_KEYDOWN, h);
  std::vector<LPARAM> enterBits;
  for (const Seen& s : enters) {
    // Both Enter keys send VK_RETURN; the extended bit alone tells them apart. It is set for the
    // keypad's, which was pressed first.
    if (s.w == VK_RETURN) enterBits.push_back(s.l & KF_EXTENDED_BIT);
  }
  EXPECT_EQ(enterBits, (std::vector<LPARAM>{KF_EXTENDED_BIT, 0}));
  auto sys = Of(WM_SYSKEYDOWN, h);
  std::vector<WPARAM> sysKeys;
  for (const Seen& s : sys) sysKeys.push_back(s.w);
  EXPECT_EQ(sysKeys, (std::vector<WPARAM>{VK_MENU, 'X', VK_F10}));
  ASSERT_EQ(Of(WM_SYSCHAR, h).size(), 1u);
  EXPECT_EQ(Of(WM_SYSCHAR, h)[0].w, u'x');
  EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(InputTest, WheelGoesToTheFocusWindow) {
  HWND top = Top(0, 0, 300, 300, WS_POPUP | WS_VISIBLE);
  HWND a = Child(top, 0, 0, 100, 100, 1);
  HWND b = Child(top, 150, 150, 100, 100, 2);
  SetFocus(b);
  Log().clear();
  // The pointer is over a while b has the focus, so these two calls separate the two ways of
  // choosing a target.
  input::Wheel(120, 10, 10);
  input::Wheel(-120, 10, 10);
  Pump();
  auto wheels = Of(WM_MOUSEWHEEL, b);
  ASSERT_EQ(wheels.size(), 2u);
  // The delta is the signed high half of w, which is why turning back reads as -120 and not as a
  // large positive number.
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[0].w), 120);
  EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheels[1].w), -120);
  EXPECT_EQ(GET_X_LPARAM(wheels[0].l), 10) << "wheel messages carry screen coordinates";
  EXPECT_TRUE(Of(WM_MOUSEWHEEL, a).empty());
  EXPECT_EQ(Of(WM_MOUSEWHEEL, top).size(), 2u) << "the child's default handling passes it to the parent";
}

TEST_F(InputTest, FocusAndActivationOrder) {
  HWND first = Top(0, 0, 200, 200);
  HWND second = Top(300, 0, 200, 200);
  HWND edit = Child(second, 10, 10, 50, 20);
  EXPECT_EQ(GetActiveWindow(), second);
  SetFocus(first);
  Log().clear();
  // These messages are sent inside the call, so the log is complete without a Pump. The focus goes
  // to the top-level window first and then on to the edit, so second both gains and loses it on
  // the way.
  SetFocus(edit);
  std::vector<std::pair<HWND, UINT>> order;
  for (const Seen& s : Log()) {
    if (s.msg == WM_KILLFOCUS || s.msg == WM_SETFOCUS || s.msg == WM_ACTIVATE) order.emplace_back(s.hwnd, s.msg);
  }
  std::vector<std::pair<HWND, UINT>> expected = {
      {first, WM_ACTIVATE},  // WA_INACTIVE
      {first, WM_KILLFOCUS}, {second, WM_ACTIVATE}, {second, WM_SETFOCUS},
      {second, WM_KILLFOCUS}, {edit, WM_SETFOCUS},
  };
  EXPECT_EQ(order, expected);
  EXPECT_EQ(GetFocus(), edit);

  // Clicking the inactive window activates it by the click.
  Log().clear();
  // 50, 50 lies in first, which spans 0 to 200; second starts at 300. The click must activate
  // first and also bring it to the top.
  input::Click(input::kLeft, 50, 50);
  Pump();
  auto act = Of(WM_ACTIVATE, first);
  ASSERT_EQ(act.size(), 1u);
  EXPECT_EQ(LOWORD(act[0].w), WA_CLICKACTIVE);
  EXPECT_EQ(GetTopWindow(nullptr), first);

  input::SwitchAway();
  // second was not the active window, yet it hears of the switch: the message concerns the whole
  // program. Coming back makes first active again, the window that was active on leaving.
  EXPECT_EQ(Of(WM_ACTIVATEAPP, second).size(), 1u);
  EXPECT_EQ(Of(WM_ACTIVATEAPP, second)[0].w, static_cast<WPARAM>(FALSE));
  EXPECT_EQ(GetActiveWindow(), nullptr);
  input::SwitchBack();
  EXPECT_EQ(GetActiveWindow(), first);
  EXPECT_EQ(Of(WM_ACTIVATEAPP, second).back().w, static_cast<WPARAM>(TRUE));
}

}  // namespace
}  // namespace pw::testing
