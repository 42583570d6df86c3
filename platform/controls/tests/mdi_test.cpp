// The MDI client: child frames made, activated by messages, clicks, keys
// and the window menu, listed in it, closed, destroyed and arranged.
#include "platform/controls/mdi.h"
#include "platform/controls/menu.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

// Runs an MDI client inside a frame window and checks how its child windows are created,
// activated, listed in the window menu, closed and arranged. SetUp builds the menu, the frame and
// the client in that order, as each needs the one before. FrameProc hands the client's handle to
// the default frame procedure, while ChildProc records activations and can destroy a child in the
// middle of one. The tests steer the client by messages and input, then compare the active child,
// the child ids and the menu's entries with what they expect.
HWND g_client = nullptr;
std::vector<std::pair<HWND, HWND>> activations;  // (child told, child activated)
// A child to be destroyed as soon as it hears of its own activation; null leaves all children
// alone.
HWND destroyOnActivate = nullptr;

// g_client is still null while the frame itself is being created, so the first messages go through
// without a client.
LRESULT FrameProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) { return DefFrameProcW(hwnd, g_client, msg, w, l); }

LRESULT ChildProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_MDIACTIVATE) {
    // The message's l names the child gaining activation, so the child losing it is recorded with
    // a handle other than its own.
    activations.emplace_back(hwnd, reinterpret_cast<HWND>(l));
    if (hwnd == destroyOnActivate && reinterpret_cast<HWND>(l) == hwnd) DestroyWindow(hwnd);
    return 0;
  }
  return DefMDIChildProcW(hwnd, msg, w, l);
}

class MdiTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    RegisterProc(u"frame", FrameProc);
    RegisterProc(u"doc", ChildProc);
    activations.clear();
    destroyOnActivate = nullptr;
    HMENU bar = CreateMenu();
    windowMenu_ = CreatePopupMenu();
    AppendMenuW(windowMenu_, MF_STRING, 4, u"&Cascade");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu_), u"&Window");
    frame_ = CreateWindowExW(0, u"frame", u"Frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, bar,
                             nullptr, nullptr);
    // The client adds its child list to this menu and numbers children from 8. The menu's own
    // command, 4, has to stay outside that range.
    CLIENTCREATESTRUCT ccs{windowMenu_, 8};
    g_client = CreateWindowExW(0, u"MDICLIENT", u"", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, frame_,
                               reinterpret_cast<HMENU>(1), nullptr, &ccs);
    RECT c;
    GetClientRect(frame_, &c);
    // The client is made with no size, after the frame got its own. Sending WM_SIZE again lets the
    // default frame procedure fit the client into the frame.
    SendMessageW(frame_, WM_SIZE, SIZE_RESTORED, MAKELPARAM(c.right, c.bottom));
  }
  void TearDown() override {
    // Cleared first, so that FrameProc no longer passes on the client while the base class tears
    // down.
    g_client = nullptr;
    PlatformTest::TearDown();
  }
  HWND NewChild(const char16_t* title) {
    MDICREATESTRUCTW mc;
    mc.szClass = u"doc";
    mc.szTitle = title;
    mc.x = mc.y = mc.cx = mc.cy = CW_USEDEFAULT;
    return reinterpret_cast<HWND>(SendMessageW(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  }
  HWND Active() { return reinterpret_cast<HWND>(SendMessageW(g_client, WM_MDIGETACTIVE, 0, 0)); }
  // Reads the window menu from top to bottom. A checked entry gets a trailing "*" and a separator
  // reads as an empty string, so one comparison covers text, order and check mark.
  std::vector<std::u16string> Listed() {
    std::vector<std::u16string> out;
    for (int i = 0; i < GetMenuItemCount(windowMenu_); ++i) {
      char16_t text[64] = {};
      GetMenuStringW(windowMenu_, static_cast<UINT>(i), text, 64, MF_BYPOSITION);
      bool checked = (GetMenuState(windowMenu_, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0;
      out.push_back(std::u16string(text) + (checked ? u"*" : u""));
    }
    return out;
  }
  static RECT InClient(HWND child) {
    RECT r;
    GetWindowRect(child, &r);
    MapWindowPoints(nullptr, g_client, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  HWND frame_ = nullptr;
  HMENU windowMenu_ = nullptr;
};

TEST_F(MdiTest, ChildrenAreMadeListedAndActivatedByMessagesClicksKeysAndTheMenu) {
  HWND a = NewChild(u"Alpha");
  HWND b = NewChild(u"Beta");
  HWND c = NewChild(u"Gamma");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(GetDlgCtrlID(a), 8);
  EXPECT_EQ(GetDlgCtrlID(c), 10);
  EXPECT_EQ(InClient(b).left, 22) << "made in cascade";
  EXPECT_EQ(Active(), c);
  EXPECT_EQ(GetFocus(), c);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"&Cascade", u"", u"&1 Alpha", u"&2 Beta", u"&3 Gamma*"}));

  // Creating children activates them too, so those records are dropped before the switch that is
  // examined.
  activations.clear();
  SendMessageW(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  // The child losing activation is told first, then the one gaining it; both messages name a as
  // the new active child.
  EXPECT_EQ(activations, (std::vector<std::pair<HWND, HWND>>{{c, a}, {a, a}}));
  EXPECT_EQ(GetFocus(), a);

  // A press in the client area of a child below others activates it.
  RECT rb = InClient(b);
  // The lower left corner of b is used because the cascade leaves that part of it uncovered by the
  // other children.
  POINT p{rb.left + 5, rb.bottom - 5};
  ClientToScreen(g_client, &p);
  input::Click(input::kLeft, p.x, p.y);
  Pump();
  EXPECT_EQ(Active(), b);

  SendMessageW(g_client, WM_MDINEXT, 0, 0);
  EXPECT_EQ(Active(), c);
  input::KeyDown(VK_CONTROL);
  input::Key(VK_F6);
  input::KeyUp(VK_CONTROL);
  MSG m;
  // The loop is written out here because TranslateMDISysAccel must see each message before it is
  // dispatched; a key it handles goes no further.
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (!TranslateMDISysAccel(g_client, &m)) {
      TranslateMessage(&m);
      DispatchMessageW(&m);
    }
  }
  EXPECT_EQ(Active(), a) << "Ctrl+F6 goes on to the next child";

  // Commands count up from the first child id: 8 is Alpha, so 9 is Beta.
  SendMessageW(frame_, WM_COMMAND, 9, 0);
  EXPECT_EQ(Active(), b) << "the window menu's second entry";
  EXPECT_EQ(Listed().back(), u"&3 Gamma");
}

TEST_F(MdiTest, ClosingOrDestroyingAChildActivatesTheNextAndRenumbers) {
  HWND a = NewChild(u"Alpha");
  HWND b = NewChild(u"Beta");
  HWND c = NewChild(u"Gamma");
  SendMessageW(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  // Closing a shifts the others down: b goes from id 9 to 8 and c from 10 to 9, and their menu
  // numbers follow.
  SendMessageW(a, WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(), b);
  EXPECT_EQ(GetDlgCtrlID(b), 8);
  EXPECT_EQ(GetDlgCtrlID(c), 9);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"&Cascade", u"", u"&1 Beta*", u"&2 Gamma"}));

  DestroyWindow(b);
  EXPECT_EQ(Active(), c);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"&Cascade", u"", u"&1 Gamma*"}));
  // With the last child gone the separator leaves the menu as well, and only the program's own
  // entry remains.
  DestroyWindow(c);
  EXPECT_EQ(Active(), nullptr);
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"&Cascade"}));
}

TEST_F(MdiTest, TilingCascadingAndIcons) {
  HWND a = NewChild(u"Alpha");
  HWND b = NewChild(u"Beta");
  HWND c = NewChild(u"Gamma");
  ShowWindow(c, SW_MINIMIZE);
  RECT client;
  GetClientRect(g_client, &client);
  SendMessageW(g_client, WM_MDIICONARRANGE, 0, 0);
  RECT icon = InClient(c);
  EXPECT_EQ(icon.left, 0);
  EXPECT_EQ(icon.bottom, client.bottom) << "icons line the bottom";

  SendMessageW(g_client, WM_MDITILE, MDITILE_HORIZONTAL, 0);
  RECT ra = InClient(a);
  RECT rb = InClient(b);
  // The tiled rows end where the icon row begins, so the icon's height is taken off the client's.
  int rowsEnd = client.bottom - (icon.bottom - icon.top);
  EXPECT_EQ(ra.right - ra.left, client.right);
  EXPECT_EQ(rb.right - rb.left, client.right);
  // Which child gets the upper row is left open: only the top of the first row and the bottom of
  // the last are checked.
  EXPECT_EQ(std::min(ra.top, rb.top), 0);
  EXPECT_EQ(std::max(ra.bottom, rb.bottom), rowsEnd) << "the rows leave the icons free";

  // The cascade puts the active child last, so activating a first gives b the offset 0 and a the
  // offset 22.
  SendMessageW(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  SendMessageW(g_client, WM_MDICASCADE, 0, 0);
  EXPECT_EQ(InClient(b).left, 0);
  EXPECT_EQ(InClient(a).left, 22) << "the active child lies on top, last";
  EXPECT_EQ(InClient(c).bottom, client.bottom) << "icons stay where they are";

  SendMessageW(g_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(a), 0);
  BOOL zoomed = FALSE;
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(g_client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&zoomed))), a);
  EXPECT_TRUE(zoomed);
  EXPECT_EQ(InClient(a).right - InClient(a).left, client.right);
}

TEST_F(MdiTest, AChildDestroyedByItsOwnActivationLeavesTheClientSound) {
  HWND a = NewChild(u"Alpha");
  HWND b = NewChild(u"Beta");
  // Set only after both children exist: creating a child activates it, and a would otherwise be
  // gone before the test began.
  destroyOnActivate = a;
  SendMessageW(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_EQ(Active(), b) << "the next child took over";
  EXPECT_EQ(Listed(), (std::vector<std::u16string>{u"&Cascade", u"", u"&1 Beta*"}));
}

}  // namespace
}  // namespace pw::testing
