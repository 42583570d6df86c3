// The status window (docking, parts, texts, grip) and the tab control
// (selection by mouse and keys through WM_NOTIFY, display area).
#include "platform/controls/common_controls.h"
#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

// Drives the status window and the tab control with messages and simulated input, and checks what
// they report and where they lie. NotifiedProc serves as the window procedure of the parent
// windows and turns each WM_NOTIFY into a line in notes, which the tab tests compare as a whole,
// so an extra or misplaced notification fails too. keepSelection and destroyOnChange steer its
// answer. These globals outlive a test, so SetUp resets them. Simulated input is followed by Pump
// before results are checked.
std::vector<std::string> notes;
bool keepSelection = false;
bool destroyOnChange = false;

LRESULT NotifiedProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_NOTIFY) {
    const auto* nm = reinterpret_cast<const NMHDR*>(l);
    // Asked during the notification itself, so the recorded line shows whether the selection had
    // already moved when the parent heard of it.
    int sel = static_cast<int>(SendMessageW(nm->hwndFrom, TCM_GETCURSEL, 0, 0));
    std::string what = nm->code == TCN_SELCHANGING ? "changing" : nm->code == TCN_SELCHANGE ? "change" : "other";
    // Code, control id and selection: "changing:7:0" is the question from control 7 while tab 0 is
    // still selected.
    notes.push_back(what + ":" + std::to_string(nm->idFrom) + ":" + std::to_string(sel));
    // TRUE refuses the change. This return comes before the destroy below, so the control is still
    // there after the question.
    if (nm->code == TCN_SELCHANGING) return keepSelection ? TRUE : FALSE;
    // Destroys the sender while it is still inside its own notification call, the case the last
    // test is about.
    if (destroyOnChange) DestroyWindow(nm->hwndFrom);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, w, l);
}

class CommonControlsTest : public FixedFontTest {
 protected:
  void SetUp() override {
    FixedFontTest::SetUp();
    RegisterProc(u"notified", NotifiedProc);
    notes.clear();
    keepSelection = false;
    destroyOnChange = false;
  }
  static RECT ParentRect(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    // Converts from the screen to the parent's client area. Passing 2 treats the RECT as two
    // points, so both corners are mapped.
    MapWindowPoints(nullptr, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
    return r;
  }
};

TEST_F(CommonControlsTest, StatusWindowDocksAtTheBottomWithItsPartsAndTexts) {
  // A popup without a border at 0,0, so its client area is the full 1000 by 300 and matches screen
  // coordinates.
  HWND frame = CreateWindowExW(0, u"notified", u"frame", WS_POPUP | WS_VISIBLE, 0, 0, 1000, 300, nullptr, nullptr,
                               nullptr, nullptr);
  HWND status = CreateStatusWindowW(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, u"Ready", frame, 2000);
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(GetDlgCtrlID(status), 2000);
  RECT at = ParentRect(status);
  RECT client;
  GetClientRect(status, &client);
  EXPECT_EQ(at.left, 0);
  EXPECT_EQ(at.right, 1000);
  EXPECT_EQ(at.bottom, 300);
  EXPECT_GE(client.bottom, 20);

  // Right edges of the parts; -1 lets the last one run to the end of the strip.
  const int rights[] = {700, -1};
  ASSERT_TRUE(SendMessageW(status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(rights)));
  EXPECT_TRUE(SendMessageW(status, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(u"Line 3")));
  // Has room for more parts than exist; the call returns the number of parts, here 2.
  int got[4] = {};
  EXPECT_EQ(SendMessageW(status, SB_GETPARTS, 4, reinterpret_cast<LPARAM>(got)), 2);
  EXPECT_EQ(got[0], 700);
  EXPECT_EQ(got[1], -1);
  RECT part;
  ASSERT_TRUE(SendMessageW(status, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part)));
  EXPECT_EQ(part.left, 0);
  EXPECT_EQ(part.right, 700);
  ASSERT_TRUE(SendMessageW(status, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part)));
  EXPECT_EQ(part.left, 700);
  EXPECT_LT(part.right, 1000) << "the last part stops short of the grip";
  char16_t text[32];
  EXPECT_EQ(LOWORD(SendMessageW(status, SB_GETTEXTW, 0, reinterpret_cast<LPARAM>(text))), 5);
  EXPECT_EQ(std::u16string(text), u"Ready");
  EXPECT_EQ(LOWORD(SendMessageW(status, SB_GETTEXTLENGTHW, 1, 0)), 6);
  // Two parts have the indexes 0 and 1, so 2 must be refused.
  EXPECT_FALSE(SendMessageW(status, SB_SETTEXTW, 2, reinterpret_cast<LPARAM>(u"no such part")));
  // Five pixels in from the frame's bottom right corner, in screen coordinates as WM_NCHITTEST
  // expects, which is inside the grip.
  EXPECT_EQ(SendMessageW(status, WM_NCHITTEST, 0, MAKELPARAM(995, 295)), HTBOTTOMRIGHT);

  // The frame grows and passes its WM_SIZE on: the strip follows.
  SetWindowPos(frame, nullptr, 0, 0, 800, 400, SWP_NOZORDER | SWP_NOMOVE);
  // NotifiedProc does not forward WM_SIZE to its children, so the test sends it in the frame's
  // place.
  SendMessageW(status, WM_SIZE, 0, MAKELPARAM(800, 400));
  at = ParentRect(status);
  EXPECT_EQ(at.right, 800);
  EXPECT_EQ(at.bottom, 400);
}

TEST_F(CommonControlsTest, TheGripSizesTheFrameTheStripLiesIn) {
  HWND frame = CreateWindowExW(0, u"notified", u"frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 40, 400, 300, nullptr,
                               nullptr, nullptr, nullptr);
  HWND status = CreateStatusWindowW(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, u"Ready", frame, 2000);
  ASSERT_NE(status, nullptr);
  RECT before, strip;
  GetWindowRect(frame, &before);
  GetWindowRect(status, &strip);
  // Three pixels inside the strip's corner. The drag starts here and moves by 40 and 30, which
  // must be exactly the frame's growth.
  const int x = strip.right - 3, y = strip.bottom - 3;
  ASSERT_EQ(SendMessageW(status, WM_NCHITTEST, 0, MAKELPARAM(x, y)), HTBOTTOMRIGHT);
  input::Press(input::kLeft, x, y);
  input::MoveMouse(x + 40, y + 30);
  input::Release(input::kLeft, x + 40, y + 30);
  Pump();
  RECT after;
  GetWindowRect(frame, &after);
  // Dragging the bottom right corner leaves the top left one where it was.
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right - before.right, 40) << "the frame, not the strip, grows";
  EXPECT_EQ(after.bottom - before.bottom, 30);
}

TEST_F(CommonControlsTest, TabsChangeByClickAndArrowsWithTheParentAskedFirst) {
  HWND panel = CreateWindowExW(0, u"notified", u"panel", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
  // For a child window the menu argument carries the control id, the 7 seen in the notes.
  HWND tabs = CreateWindowExW(0, u"SysTabControl32", u"", WS_CHILD | WS_VISIBLE | TCS_HOTTRACK, 10, 10, 300, 200,
                              panel, reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(tabs, nullptr);
  for (const char16_t* label : {u"&General", u"Files", u"Print"}) {
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char16_t*>(label);
    // The current count as index appends, so the labels keep their order.
    SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
  }
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 0) << "the first tab is selected";

  RECT third;
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&third)));
  // The middle of the tab in the control's client coordinates, converted next because simulated
  // clicks take screen positions.
  POINT p{(third.left + third.right) / 2, (third.top + third.bottom) / 2};
  ClientToScreen(tabs, &p);
  input::Click(input::kLeft, p.x, p.y);
  Pump();
  // Inserting the tabs left no line here; the click alone gives the pair, with the selection at 0
  // before and 2 after.
  EXPECT_EQ(notes, (std::vector<std::string>{"changing:7:0", "change:7:2"}));
  EXPECT_EQ(GetFocus(), tabs);

  notes.clear();
  // Reaches the control because the click gave it the focus.
  input::Key(VK_LEFT);
  Pump();
  EXPECT_EQ(notes, (std::vector<std::string>{"changing:7:2", "change:7:1"}));

  notes.clear();
  keepSelection = true;
  input::Key(VK_LEFT);
  Pump();
  // After the refusal no "change" may follow the question.
  EXPECT_EQ(notes, (std::vector<std::string>{"changing:7:1"}));
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1) << "the parent kept the selection";

  notes.clear();
  // The result is the previous selection, 1, while tab 0 becomes the selected one.
  EXPECT_EQ(SendMessageW(tabs, TCM_SETCURSEL, 0, 0), 1);
  EXPECT_TRUE(notes.empty()) << "the program's selection is not notified";

  // Deleting a tab before the selected one keeps the selection on its tab.
  SendMessageW(tabs, TCM_SETCURSEL, 2, 0);
  SendMessageW(tabs, TCM_DELETEITEM, 0, 0);
  // Tab 2 was selected; with tab 0 gone the same tab has index 1, and its text below proves it is
  // still "Print".
  EXPECT_EQ(SendMessageW(tabs, TCM_GETCURSEL, 0, 0), 1);
  char16_t text[16];
  TCITEMW item;
  item.mask = TCIF_TEXT;
  item.pszText = text;
  item.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(tabs, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&item)));
  EXPECT_EQ(std::u16string(text), u"Print");

  // The display area lies inside the window under the row of tabs and
  // converts back exactly.
  RECT r{0, 0, 300, 200};
  SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&r));
  EXPECT_GT(r.top, third.bottom - 1);
  EXPECT_GT(r.left, 0);
  EXPECT_LT(r.right, 300);
  SendMessageW(tabs, TCM_ADJUSTRECT, TRUE, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 300);
  EXPECT_EQ(r.bottom, 200);
}

TEST_F(CommonControlsTest, ATabControlDestroyedByItsChangeNotificationGetsNothingMore) {
  HWND panel = CreateWindowExW(0, u"notified", u"panel", WS_POPUP | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
  HWND tabs = CreateWindowExW(0, u"SysTabControl32", u"", WS_CHILD | WS_VISIBLE, 0, 0, 300, 200, panel,
                              reinterpret_cast<HMENU>(7), nullptr, nullptr);
  for (const char16_t* label : {u"One", u"Two"}) {
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char16_t*>(label);
    // Index 9 is beyond the end both times and is cut to the count, so "One" lands at 0 and "Two"
    // at 1.
    SendMessageW(tabs, TCM_INSERTITEMW, 9, reinterpret_cast<LPARAM>(&item));
  }
  SetFocus(tabs);
  destroyOnChange = true;
  // The first key moves from tab 0 to 1 and the parent destroys the control during that change;
  // the second key must then add nothing to notes.
  input::Key(VK_RIGHT);
  input::Key(VK_RIGHT);
  Pump();
  EXPECT_FALSE(IsWindow(tabs));
  EXPECT_EQ(notes, (std::vector<std::string>{"changing:7:0", "change:7:1"}));
}

}  // namespace
}  // namespace pw::testing
