// Menus: item calls, popups answered headless, and the bar driven by keys
// and the mouse.
#include "platform/controls/menu.h"
#include "platform/core/tests/platform_fixture.h"

namespace pw::testing {
namespace {

using MenuTest = PlatformTest;

// Items are addressed in two ways, by position or by command id. Without MF_BYPOSITION the number
// is a command id, since MF_BYCOMMAND is zero.
TEST_F(MenuTest, ItemsByPositionAndByCommand) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, 10, u"&Open");
  AppendMenuW(file, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(file, MF_STRING, 2, u"E&xit");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  // Inserts before the item whose command is 2, not at position 2. The popup then reads Open,
  // separator, Save, Exit, which puts command 11 at position 2.
  InsertMenuW(file, 2, MF_BYCOMMAND, 11, u"&Save");
  EXPECT_EQ(GetMenuItemCount(file), 4);
  EXPECT_EQ(GetMenuItemID(file, 2), 11u);
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  // The state calls return the item's previous state, so 0 means it was enabled before.
  EXPECT_EQ(EnableMenuItem(bar, 11, MF_BYCOMMAND | MF_GRAYED), 0) << "found through the popup";
  EXPECT_EQ(GetMenuState(file, 11, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(CheckMenuItem(file, 0, MF_BYPOSITION | MF_CHECKED), 0u);
  // Command 10 is the item at position 0 that was just checked, so the previous state comes back
  // as MF_CHECKED.
  EXPECT_EQ(CheckMenuItem(file, 10, MF_UNCHECKED), static_cast<DWORD>(MF_CHECKED));
  // -1 means no such item, which keeps it apart from 0, the state of an enabled item.
  EXPECT_EQ(EnableMenuItem(file, 99, MF_ENABLED), -1);
  // This replaces the command id along with the text, so the item has to be looked up as 12 from
  // here on.
  ModifyMenuW(file, 10, MF_BYCOMMAND, 12, u"&Open...");
  char16_t text[32];
  GetMenuStringW(file, 12, text, 32, MF_BYCOMMAND);
  EXPECT_EQ(std::u16string(text), u"&Open...");
  EXPECT_TRUE(DeleteMenu(file, 1, MF_BYPOSITION));
  // RemoveMenu only detaches the popup, whereas DeleteMenu would destroy it too. The handle
  // therefore stays valid and needs its own DestroyMenu.
  EXPECT_TRUE(RemoveMenu(bar, 0, MF_BYPOSITION));
  EXPECT_TRUE(IsMenu(file)) << "removing leaves the popup to the caller";
  EXPECT_TRUE(DestroyMenu(file));
  EXPECT_FALSE(IsMenu(file));
}

// The bar takes its height from the client area; the window hears of it as
// of any size change, so it can lay out its children again.
TEST_F(MenuTest, SettingABarSendsTheSmallerClientSize) {
  HWND top = Top(10, 10, 300, 200);
  RECT before;
  GetClientRect(top, &before);
  HMENU bar = CreateMenu();
  AppendMenuW(bar, MF_STRING, 10, u"&File");
  // Creating the window has already logged messages; clearing them leaves only what SetMenu
  // causes.
  Log().clear();
  ASSERT_TRUE(SetMenu(top, bar));
  RECT after;
  GetClientRect(top, &after);
  ASSERT_LT(after.bottom, before.bottom);
  ASSERT_EQ(Of(WM_SIZE).size(), 1u);
  // The high word of WM_SIZE's l is the new client height.
  EXPECT_EQ(HIWORD(Of(WM_SIZE)[0].l), after.bottom);
  Log().clear();
  // A null menu takes the bar away, and the client area gets its former height back.
  ASSERT_TRUE(SetMenu(top, nullptr));
  ASSERT_EQ(Of(WM_SIZE).size(), 1u);
  EXPECT_EQ(HIWORD(Of(WM_SIZE)[0].l), before.bottom);
}

TEST_F(MenuTest, HeadlessPopupChoiceArrivesAfterTrackingAndNoneCancels) {
  HWND owner = Top(10, 10, 300, 200);
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 31, u"&Copy");
  AppendMenuW(popup, MF_STRING, 32, u"&Paste");
  // The choice is queued before the call, because a headless popup takes its answer from the queue
  // and not from input.
  GetScriptedAnswers()->Queue(AnswerKind::kPopupMenu, Answer{32, u""}, u"popup menu");
  Log().clear();
  EXPECT_TRUE(TrackPopupMenu(popup, TPM_LEFTALIGN, 50, 50, 0, owner, nullptr));
  std::vector<UINT> order;
  // Keeps just the two messages whose order matters: the popup is announced before the chosen
  // command arrives.
  for (const Seen& s : Log())
    if (s.msg == WM_INITMENUPOPUP || s.msg == WM_COMMAND) order.push_back(s.msg);
  EXPECT_EQ(order, (std::vector<UINT>{WM_INITMENUPOPUP, WM_COMMAND}));
  ASSERT_EQ(Of(WM_COMMAND).size(), 1u);
  EXPECT_EQ(LOWORD(Of(WM_COMMAND)[0].w), 32);

  Log().clear();
  ::testing::internal::CaptureStderr();
  // With no answer queued the popup counts as cancelled: the call returns FALSE, no command is
  // sent, and the items are written to stderr without their ampersands.
  EXPECT_FALSE(TrackPopupMenu(popup, 0, 50, 50, 0, owner, nullptr));
  std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[box] popup menu: Copy | Paste"), std::string::npos) << err;
  EXPECT_TRUE(Of(WM_COMMAND).empty());

  GetScriptedAnswers()->Queue(AnswerKind::kPopupMenu, Answer{31, u""});
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 31);
  EXPECT_TRUE(Of(WM_COMMAND).empty()) << "TPM_RETURNCMD answers the command instead of sending it";
}

// Gives each test a frame with a bar of two popups: File with Exit (2), and Edit with Undo (5) and
// a greyed Redo (6). SetUp ends by pumping and clearing the log, so a test sees only the messages
// its own input causes.
class MenuBarTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    frame_ = Top(20, 20, 300, 200);
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuW(file, MF_STRING, 2, u"E&xit");
    HMENU edit = CreatePopupMenu();
    AppendMenuW(edit, MF_STRING, 5, u"&Undo");
    AppendMenuW(edit, MF_STRING | MF_GRAYED, 6, u"&Redo");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(edit), u"&Edit");
    RECT before;
    GetClientRect(frame_, &before);
    ASSERT_TRUE(SetMenu(frame_, bar));
    RECT after;
    GetClientRect(frame_, &after);
    EXPECT_EQ(after.bottom, before.bottom - 19) << "the bar takes its row from the client area";
    Pump();
    Log().clear();
  }
  // The command ids the frame received, in order of arrival; the high word, which tells the
  // source, is dropped.
  std::vector<int> Commands() {
    std::vector<int> out;
    for (const Seen& s : Of(WM_COMMAND, frame_)) out.push_back(LOWORD(s.w));
    return out;
  }
  HWND frame_ = nullptr;
};

// Return takes Exit without an arrow key before it, so a popup opened by its letter starts with
// its first item selected.
TEST_F(MenuBarTest, AltLetterThenReturnChoosesTheFirstItem) {
  input::KeyDown(VK_MENU);
  input::Key('F');
  input::KeyUp(VK_MENU);
  input::Key(VK_RETURN);
  Pump();
  EXPECT_EQ(Commands(), std::vector<int>{2});
  EXPECT_EQ(Of(WM_INITMENU).size(), 1u);
  ASSERT_EQ(Of(WM_INITMENUPOPUP).size(), 1u);
}

TEST_F(MenuBarTest, F10ArrowsSkipDisabledChoiceAndEscapeCancels) {
  // F10 enters the bar at File, Right moves to Edit, and the first Down reaches Undo. The second
  // Down rests on Redo, where Return has no effect and the menu stays open, so Up and Return still
  // choose Undo, command 5.
  input::Key(VK_F10);
  input::Key(VK_RIGHT, true);
  input::Key(VK_DOWN, true);
  input::Key(VK_DOWN, true);  // onto the greyed "Redo": Return does nothing there
  input::Key(VK_RETURN);
  input::Key(VK_UP, true);
  input::Key(VK_RETURN);
  Pump();
  EXPECT_EQ(Commands(), std::vector<int>{5});

  Log().clear();
  input::KeyDown(VK_MENU);
  input::Key('E');
  input::KeyUp(VK_MENU);
  // The first Escape closes the popup and the second leaves the bar, so the menu loop ends once.
  input::Key(VK_ESCAPE);
  input::Key(VK_ESCAPE);
  Pump();
  EXPECT_TRUE(Commands().empty());
  EXPECT_EQ(Of(WM_EXITMENULOOP).size(), 1u);
}

TEST_F(MenuBarTest, ClickOnBarThenOnItem) {
  RECT wr;
  GetWindowRect(frame_, &wr);
  // The bar sits under the caption (sizing frame 4, caption 18).
  int barY = wr.top + 4 + 18 + 9;
  input::Click(input::kLeft, wr.left + 10, barY);
  // barY + 10 is the lower edge of the bar, where the popup begins; 2 more skip its border and 9
  // reach the middle of its first row.
  input::Click(input::kLeft, wr.left + 20, barY + 10 + 2 + 9);
  Pump();
  EXPECT_EQ(Commands(), std::vector<int>{2});
  // A click outside cancels.
  Log().clear();
  input::Click(input::kLeft, wr.left + 10, barY);
  input::Click(input::kLeft, wr.right - 10, wr.bottom - 10);
  Pump();
  EXPECT_TRUE(Commands().empty());
}

TEST_F(MenuBarTest, AltSpaceOpensTheSystemMenuWhoseChoicesAreSystemCommands) {
  // Passing FALSE returns the window's own copy of the system menu, which can be changed; TRUE
  // would reset it.
  AppendMenuW(GetSystemMenu(frame_, FALSE), MF_STRING, 200, u"Clear Debug");
  input::KeyDown(VK_MENU);
  input::Key(VK_SPACE);
  input::KeyUp(VK_MENU);
  input::Key(VK_UP, true);  // from nothing to the last item: the one added
  input::Key(VK_RETURN);
  Pump();
  std::vector<WPARAM> commands;
  for (const Seen& s : Of(WM_SYSCOMMAND, frame_))
    if (s.w != SC_KEYMENU) commands.push_back(s.w);
  EXPECT_EQ(commands, std::vector<WPARAM>{200});
  EXPECT_TRUE(Of(WM_COMMAND, frame_).empty());

  input::KeyDown(VK_MENU);
  input::Key(VK_SPACE);
  input::KeyUp(VK_MENU);
  input::Key('N');  // Mi&nimize
  Pump();
  EXPECT_TRUE(IsIconic(frame_));
}

// Puts a submenu, Recent with One (21) and Two (22), at the top of File. Exit moves down to
// position 1, so opening File now selects Recent first. The pump and the cleared log are repeated
// because this setup causes messages of its own.
class SubmenuTest : public MenuBarTest {
 protected:
  void SetUp() override {
    MenuBarTest::SetUp();
    HMENU file = GetSubMenu(GetMenu(frame_), 0);
    recent_ = CreatePopupMenu();
    AppendMenuW(recent_, MF_STRING, 21, u"&One");
    AppendMenuW(recent_, MF_STRING, 22, u"&Two");
    InsertMenuW(file, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(recent_), u"&Recent");
    DrawMenuBar(frame_);
    Pump();
    Log().clear();
  }
  // The popup windows open at the moment, top-level "#32768" windows.
  static std::vector<HWND> Popups() {
    std::vector<HWND> out;
    // Walks the top-level windows from the front of the Z order to the back, so the popup in front
    // comes first in the result.
    for (HWND h = GetTopWindow(nullptr); h != nullptr; h = GetWindow(h, GW_HWNDNEXT)) {
      char16_t cls[16];
      GetClassNameW(h, cls, 16);
      if (std::u16string(cls) == u"#32768" && IsWindowVisible(h)) out.push_back(h);
    }
    return out;
  }
  HMENU recent_ = nullptr;
};

TEST_F(SubmenuTest, KeysOpenASubmenuBesideItsItemAndLeftOrEscCloseOnlyIt) {
  size_t open = 0;
  input::KeyDown(VK_MENU);
  input::Key('F');
  input::KeyUp(VK_MENU);
  input::Key(VK_RIGHT, true);  // "Recent" is the first item: its submenu opens
  // The step runs inside Pump while the menu is open, the only time the popups can be counted.
  headless_->QueueStep(10, [&] {
    open = Popups().size();
    input::Key(VK_LEFT, true);  // closes the submenu only
    input::Key(VK_RIGHT, true);
    input::Key(VK_ESCAPE);  // the same
    input::Key(VK_RETURN);  // opens it again
    input::Key(VK_DOWN, true);
    input::Key(VK_RETURN);
  });
  Pump();
  EXPECT_EQ(open, 2u) << "the file popup and its submenu";
  EXPECT_EQ(Commands(), std::vector<int>{22});
  std::vector<std::pair<HMENU, int>> inits;
  for (const Seen& s : Of(WM_INITMENUPOPUP)) inits.emplace_back(reinterpret_cast<HMENU>(s.w), LOWORD(s.l));
  // File opens once and Recent three times: by the first Right, by Right after Left, and by Return
  // after Escape. That makes four notices, with the first for Recent at index 1.
  ASSERT_EQ(inits.size(), 4u);
  EXPECT_EQ(inits[1], (std::pair<HMENU, int>{recent_, 0})) << "the submenu's position in its parent";
  EXPECT_TRUE(Popups().empty());
}

TEST_F(SubmenuTest, ThePointerOpensTheSubmenuAndAClickThereChooses) {
  RECT wr;
  GetWindowRect(frame_, &wr);
  int barY = wr.top + 4 + 18 + 9;
  RECT file{};
  RECT sub{};
  size_t first = 0;
  input::Click(input::kLeft, wr.left + 10, barY);
  // Hovering over "Recent" (the first row of the file popup) opens its submenu.
  headless_->QueueStep(10, [&] {
    std::vector<HWND> now = Popups();
    first = now.size();
    if (!now.empty()) GetWindowRect(now[0], &file);
    input::MoveMouse(file.left + 20, file.top + 2 + 9);
  });
  // A second step, so that the hover from the first has been handled and the submenu is open by
  // the time it looks.
  headless_->QueueStep(10, [&] {
    for (HWND h : Popups()) {
      RECT r;
      GetWindowRect(h, &r);
      // The submenu is told apart from the file popup by its different left edge.
      if (r.left != file.left) sub = r;
    }
    // The second row's middle: 2 for the border, 18 for the first row, 9 into the next. That row
    // is Two, command 22.
    input::MoveMouse(sub.left + 20, sub.top + 2 + 18 + 9);
    input::Click(input::kLeft, sub.left + 20, sub.top + 2 + 18 + 9);
  });
  Pump();
  EXPECT_EQ(first, 1u);
  // The submenu may overlap its parent by up to 4 pixels.
  EXPECT_GE(sub.left, file.right - 4) << "beside the item";
  EXPECT_EQ(sub.top, file.top) << "level with the item";
  EXPECT_EQ(Commands(), std::vector<int>{22});
}

TEST_F(SubmenuTest, ShownAsWindowsAPopupWithASubmenuAnswersItsCommand) {
  // From here TrackPopupMenu opens real popup windows and waits for input, so it is answered by
  // keys and not from the answer queue.
  headless_->SetShowBoxes(true);
  HMENU popup = CreatePopupMenu();
  AppendMenuW(popup, MF_STRING, 31, u"&Copy");
  HMENU more = CreatePopupMenu();
  AppendMenuW(more, MF_STRING, 41, u"&Special");
  AppendMenuW(popup, MF_POPUP, reinterpret_cast<UINT_PTR>(more), u"&More");
  headless_->QueueStep(10, [] {
    input::Key('M');  // keys, as a person types them
    input::Key('S');
  });
  EXPECT_EQ(TrackPopupMenu(popup, TPM_RETURNCMD, 50, 50, 0, frame_, nullptr), 41);
  EXPECT_EQ(Of(WM_INITMENUPOPUP).size(), 2u) << "once for the popup, once for its submenu";
  // Destroying a popup destroys the submenus attached to it, so more needs no call of its own.
  DestroyMenu(popup);
}

}  // namespace
}  // namespace pw::testing
