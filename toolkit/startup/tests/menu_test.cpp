// Menus: mnemonics, entries found again after a rename, check marks on
// greyed entries, deleting one of two same-labelled commands, and a chosen
// entry reaching the program as event 11.
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_menu.h"

namespace {

using tktest::ToolkitTest;

// Keeps the detail of each TK_COMMAND event in order of arrival and drops events of other kinds. A
// test can therefore compare the whole vector and see a missing, doubled or swapped event.
class Recorder : public ToolkitProgram {
 public:
  int HandleEvent(const ToolkitEvent& e) override {
    if (e.kind == TK_COMMAND) commands.push_back(e.detail);
    return 0;
  }
  std::vector<int> commands;
};

class MenuTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    tk_SetProgram(&recorder);
    tk_SetEventsEnabled(true);
    frame = tk_CreateMainFrame(Rect{0, 0, 399, 299}, WString("Main"), 0, 0);
    ASSERT_NE(frame, nullptr);
    bar.reset(tk_CreateMenuBar(frame));
    file.reset(tk_CreateSubmenu(WString("File"), bar.get(), 7, nullptr));
    ASSERT_EQ(tk_AddMenuBarEntry(frame, bar.get(), file.get(), WString("File"), 1), 0);
  }
  // Entries are locals of the test bodies, so they are gone before the popup is deleted here; then
  // the bar goes, then the frame both were made for. The program is unset because the recorder
  // dies with the fixture, and the toolkit must not keep its address.
  void TearDown() override {
    file.reset();
    bar.reset();
    tk_DestroyFrame(frame);
    tk_SetProgram(nullptr);
    ToolkitTest::TearDown();
  }
  std::u16string Text(int position) {
    char16_t text[128] = {};
    pw::GetMenuStringW(file->native(), static_cast<pw::UINT>(position), text, 128, pw::MF_BYPOSITION);
    return text;
  }
  // The identifier is what the program receives as the event's detail. It is not the number in the
  // native menu, which the command gets on its own and tells through menu_command().
  std::unique_ptr<MenuCommand> Add(const char* label, int identifier, int mnemonic = 1) {
    return std::unique_ptr<MenuCommand>(tk_AddMenuCommand(file.get(), WString(label), identifier, nullptr, mnemonic));
  }
  // Sends what a native menu sends for a choice: the command number in the low word, with the high
  // word and the last parameter 0. SendMessageW returns after the handling, so the recorder can be
  // read at once.
  void Choose(const MenuCommand& command) {
    pw::SendMessageW(frame->window(), pw::WM_COMMAND, static_cast<pw::WPARAM>(command.menu_command()), 0);
  }

  Recorder recorder;
  FrameWindow* frame = nullptr;
  std::unique_ptr<MenuBar> bar;
  std::unique_ptr<PopupMenu> file;
};

TEST(MnemonicTest, FirstFreeLetterOrDigitBeforeTheTab) {
  struct Case {
    const char* label;
    int start;
    const char* expected;
  };
  const Case cases[] = {
      {"Open", 0, "&Open"},     {"Close", 0, "&Close"},       {"Copy", 0, "Co&py"},
      {"Cool", 0, "Coo&l"},     {"Pool\tCtrl+X", 0, "Pool\tCtrl+X"}, {"Edit", 2, "Ed&it"},
      {"Save", 9, "Save"},
  };
  // Shared by all cases, so their order matters. Open takes O and Close takes C; Copy finds both
  // taken and gets P; Cool is left with L. Pool then has P, O and L taken and stops at the TAB.
  // Edit starts at index 2 and takes I; Save starts past its end and takes nothing.
  std::string used;
  for (const Case& c : cases) {
    WString label(c.label);
    tk_AssignMnemonic(label, c.start, used);
    EXPECT_EQ(label.ToLatin1(), c.expected) << c.label;
  }
  EXPECT_EQ(used, "OCPLI") << "Pool has no free letter before its TAB";
}

TEST_F(MenuTest, RenameThenDisableFindsTheEntry) {
  auto open = Add("Open", 1);
  ASSERT_EQ(tk_RenameMenuEntry(open.get(), WString("Open again")), 0);
  ASSERT_EQ(tk_EnableMenuEntry(open.get(), 0), 0);
  EXPECT_EQ(Text(0), u"Open again");
  EXPECT_NE(pw::GetMenuState(file->native(), 0, pw::MF_BYPOSITION) & pw::MF_GRAYED, 0u);
}

// Greyed and checked are separate bits of one state, so the check must be found while the grey bit
// is set too.
TEST_F(MenuTest, ACheckedGreyedEntryIsChecked) {
  auto wrap = Add("Wrap", 1);
  EXPECT_EQ(tk_IsMenuEntryChecked(wrap.get()), 0);
  tk_CheckMenuEntry(wrap.get(), 1);
  tk_EnableMenuEntry(wrap.get(), 0);
  EXPECT_EQ(tk_IsMenuEntryChecked(wrap.get()), 1);
  tk_RenameMenuEntry(wrap.get(), WString("Wrap lines"));
  EXPECT_EQ(tk_IsMenuEntryChecked(wrap.get()), 1) << "renaming keeps the check mark";
  tk_CheckMenuEntry(wrap.get(), 0);
  EXPECT_EQ(tk_IsMenuEntryChecked(wrap.get()), 0);
}

TEST_F(MenuTest, DeletingTheFirstOfTwoSameLabelledCommandsLeavesTheSecond) {
  auto first = Add("Open", 21, 0);
  auto second = Add("Open", 22, 0);
  // Labels cannot tell the two entries apart, so the number is noted to prove which one stays.
  int second_number = second->menu_command();
  first.reset();
  ASSERT_EQ(pw::GetMenuItemCount(file->native()), 1);
  EXPECT_EQ(pw::GetMenuItemID(file->native(), 0), static_cast<pw::UINT>(second_number));
  Choose(*second);
  EXPECT_EQ(recorder.commands, std::vector<int>{22});
  EXPECT_EQ(tk_EnableMenuEntry(second.get(), 0), 0);
}

TEST_F(MenuTest, AChosenEntryReachesTheProgramAsEvent11WithItsIdentifier) {
  auto save = Add("Save", 31);
  auto separator = std::unique_ptr<MenuCommand>(tk_AddMenuSeparator(file.get()));
  auto quit = Add("Quit", 32);
  EXPECT_GT(quit->menu_command(), save->menu_command());
  EXPECT_EQ(tk_FindMenuCommand(save->menu_command()), save.get());
  // Chosen against the order of creation, so 32 before 31 shows that the events follow the choices
  // and not the positions.
  Choose(*quit);
  Choose(*save);
  EXPECT_EQ(recorder.commands, (std::vector<int>{32, 31}));
  // A number no command holds goes to the frame's receiver as it is.
  pw::SendMessageW(frame->window(), pw::WM_COMMAND, 999, 0);
  EXPECT_EQ(recorder.commands.back(), 999);
  // Numbers are never reused.
  int old = quit->menu_command();
  quit.reset();
  EXPECT_EQ(tk_FindMenuCommand(old), nullptr);
  // The new entry is a temporary and is deleted at the end of this statement. With Quit and the
  // separator gone as well, only Save is left for the count below.
  EXPECT_GT(Add("Print", 33)->menu_command(), old);
  separator.reset();
  EXPECT_EQ(pw::GetMenuItemCount(file->native()), 1) << "the separator went with its object";
}

TEST_F(MenuTest, OpeningAPopupRaisesItsEvent) {
  auto sub = std::unique_ptr<PopupMenu>(tk_CreateSubmenu(WString("Recent"), file.get(), 41, nullptr));
  ASSERT_EQ(tk_AddSubmenu(file.get(), sub.get(), WString("Recent"), 1), 0);
  // This message carries the handle of the opening popup, from which the toolkit must get back to
  // the identifier 41.
  pw::SendMessageW(frame->window(), pw::WM_INITMENUPOPUP, reinterpret_cast<pw::WPARAM>(sub->native()), 0);
  EXPECT_EQ(recorder.commands, std::vector<int>{41});
  sub.reset();
  EXPECT_EQ(pw::GetMenuItemCount(file->native()), 0);
}

}  // namespace
