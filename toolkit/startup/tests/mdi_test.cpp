// MDI frames: the frame with its main menu and client, children made and
// closed, commands reaching the active child, and the children's own menu
// bars shown in the frame while they are active.
#include <algorithm>
#include <memory>
#include <string>

#include "toolkit/startup/tests/frame_fixture.h"
#include "platform/core/input.h"
#include "platform/controls/mdi.h"
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_menu.h"

namespace {

using tktest::FrameTest;

class MdiTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    frame = tk_CreateMainFrame(Rect{0, 0, 599, 399}, WString("Main"), TK_FRAME_MDI | TK_FRAME_FOOTER, 0);
    ASSERT_NE(frame, nullptr);
    frame->Show(1);
  }
  void TearDown() override {
    // The frame goes while the toolkit is still up. The tests destroy their own children before
    // this.
    tk_DestroyFrame(frame);
    FrameTest::TearDown();
  }
  pw::HWND Active() {
    // The active child is asked of the MDI client window, so the tests see the platform's own
    // state and not a copy kept by the toolkit.
    return reinterpret_cast<pw::HWND>(pw::SendMessageW(tk_MdiClient(), pw::WM_MDIGETACTIVE, 0, 0));
  }
  std::u16string BarEntry(int position) {
    // The buffer is zeroed and at most 63 characters are asked for, so the text is always
    // terminated, and a position without an entry gives an empty string. The text keeps its "&".
    char16_t text[64] = {};
    pw::GetMenuStringW(pw::GetMenu(frame->window()), static_cast<pw::UINT>(position), text, 63, pw::MF_BYPOSITION);
    return text;
  }
  // The recorder stores an event as one number, the kind times 100000 plus the detail, so a
  // command 77 is TK_COMMAND * 100000 + 77 and a close with detail 0 is TK_CLOSE * 100000.
  int Count(int event) { return static_cast<int>(std::count(recorder.events.begin(), recorder.events.end(), event)); }

  FrameWindow* frame = nullptr;
};

TEST_F(MdiTest, TheFrameHoldsItsMenuAndAClientAboveTheFooter) {
  EXPECT_EQ(tk_IsMdi(), 1);
  ASSERT_NE(tk_MdiClient(), nullptr);
  EXPECT_EQ(pw::GetParent(tk_MdiClient()), frame->window());
  EXPECT_EQ(BarEntry(0), u"&File");
  EXPECT_EQ(tk_DefaultWindowMenu(), pw::GetSubMenu(pw::GetMenu(frame->window()), 0));
  ASSERT_NE(frame->window_menu(), nullptr);
  EXPECT_EQ(frame->window_menu()->native(), pw::GetMenu(frame->window()));
  pw::RECT client, inner;
  pw::GetClientRect(frame->window(), &client);
  pw::GetClientRect(tk_MdiClient(), &inner);
  // The client fills the frame's width and ends where the footer begins, so its height is the
  // frame's inner height less footer_height().
  EXPECT_EQ(inner.right, client.right);
  EXPECT_EQ(inner.bottom, client.bottom - frame->footer_height());
  // The structure starts zeroed, so the 200 by 200 read back was put there by the frame's answer
  // to the message.
  pw::MINMAXINFO info{};
  pw::SendMessageW(frame->window(), pw::WM_GETMINMAXINFO, 0, reinterpret_cast<pw::LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 200);
  EXPECT_EQ(info.ptMinTrackSize.y, 200);
  recorder.events.clear();
  // Closing the frame raises the event and does nothing else: the window stays visible, and what
  // happens next is up to the program.
  pw::SendMessageW(frame->window(), pw::WM_CLOSE, 0, 0);
  EXPECT_EQ(recorder.events, std::vector<int>{TK_CLOSE * 100000});
  EXPECT_TRUE(pw::IsWindowVisible(frame->window()));
}

TEST_F(MdiTest, ClosingAChildMinimisesItAndActivatesTheNext) {
  FrameWindow* first = tk_CreateDocumentWindow(frame, WString("One"), 0, 0, TK_FRAME_MDI_CHILD);
  FrameWindow* second = tk_CreateDocumentWindow(frame, WString("Two"), 0, 0, TK_FRAME_MDI_CHILD);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(pw::GetParent(first->window()), tk_MdiClient());
  // The child made last is the active one; later tests rely on this as well.
  EXPECT_EQ(Active(), second->window());
  pw::MINMAXINFO info{};
  pw::SendMessageW(second->window(), pw::WM_GETMINMAXINFO, 0, reinterpret_cast<pw::LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 100);
  // A close sent to a child does not destroy it. The window still exists, as an icon, and the
  // activation moves to the other child; tk_DestroyFrame is what really removes it.
  pw::SendMessageW(second->window(), pw::WM_CLOSE, 0, 0);
  EXPECT_TRUE(pw::IsWindow(second->window()));
  EXPECT_TRUE(pw::IsIconic(second->window()));
  EXPECT_EQ(Active(), first->window());
  EXPECT_EQ(tk_MainWindow(), frame->window());
  tk_DestroyFrame(second);
  tk_DestroyFrame(first);
}

TEST_F(MdiTest, AChildMadeMinimisedStartsAsAnIcon) {
  FrameWindow* first = tk_CreateDocumentWindow(frame, WString("One"), 0, 0, TK_FRAME_MDI_CHILD);
  // The flag affects the child it is given to; the first one, made without it, stays open.
  FrameWindow* second =
      tk_CreateDocumentWindow(frame, WString("Two"), 0, 0, TK_FRAME_MDI_CHILD | TK_FRAME_MDI_MINIMISED);
  ASSERT_NE(second, nullptr);
  EXPECT_TRUE(pw::IsIconic(second->window()));
  EXPECT_FALSE(pw::IsIconic(first->window()));
  tk_DestroyFrame(second);
  tk_DestroyFrame(first);
}

TEST_F(MdiTest, AMinimisedChildShowsItsIconLabelAsTitle) {
  FrameWindow* child = tk_CreateDocumentWindow(frame, WString("One"), 0, 0, TK_FRAME_MDI_CHILD);
  ASSERT_NE(child, nullptr);
  IconRecord* icon = tk_LoadIcon(child, WString("ORVA"));
  tk_SetWindowIcon(child, icon);
  tk_SetIconLabel(icon, WString("3 files"));
  char16_t title[64] = {};
  // The label takes the place of the title while the child is an icon, and restoring brings back
  // "One", so the real title must be kept somewhere meanwhile.
  pw::ShowWindow(child->window(), pw::SW_MINIMIZE);
  pw::GetWindowTextW(child->window(), title, 64);
  EXPECT_EQ(std::u16string(title), u"3 files");
  pw::ShowWindow(child->window(), pw::SW_RESTORE);
  pw::GetWindowTextW(child->window(), title, 64);
  EXPECT_EQ(std::u16string(title), u"One");
  // The icon is taken off the child before its record is freed, so the window is not left pointing
  // at freed memory.
  tk_SetWindowIcon(child, nullptr);
  tk_FreeIconRecord(icon);
  tk_DestroyFrame(child);
}

TEST_F(MdiTest, FrameCommandsGoToTheActiveChildAsEvent11) {
  FrameWindow* child = tk_CreateDocumentWindow(frame, WString("One"), 0, 0, TK_FRAME_MDI_CHILD);
  ASSERT_NE(child, nullptr);
  // Making the child may already have raised events; they are cleared so that the count covers the
  // command alone.
  recorder.events.clear();
  pw::SendMessageW(frame->window(), pw::WM_COMMAND, 77, 0);
  // Exactly one event: the frame passes the command on and does not raise a second one for itself.
  EXPECT_EQ(Count(TK_COMMAND * 100000 + 77), 1);
  // The window menu's own commands place the children and raise nothing.
  recorder.events.clear();
  pw::SendMessageW(frame->window(), pw::WM_COMMAND, 4, 0);
  pw::SendMessageW(frame->window(), pw::WM_COMMAND, 5, 0);
  pw::SendMessageW(frame->window(), pw::WM_COMMAND, 6, 0);
  EXPECT_TRUE(recorder.events.empty());
  tk_DestroyFrame(child);
}

TEST_F(MdiTest, TheLoopGivesTheFrameItsKeys) {
  namespace in = pw::input;
  FrameWindow* first = tk_CreateDocumentWindow(frame, WString("One"), 0, 0, TK_FRAME_MDI_CHILD);
  FrameWindow* second = tk_CreateDocumentWindow(frame, WString("Two"), 0, 0, TK_FRAME_MDI_CHILD);
  ASSERT_EQ(Active(), second->window());
  // Ctrl+F6 goes to the next child; Shift+F4 is the accelerator of "Tile".
  headless_->QueueStep(10, [] { in::KeyDown(pw::VK_CONTROL); });
  // Control has to be down still when F6 arrives, hence separate steps for pressing and releasing
  // it; Shift and F4 go the same way.
  headless_->QueueStep(10, [] { in::Key(pw::VK_F6); });
  headless_->QueueStep(10, [] { in::KeyUp(pw::VK_CONTROL); });
  headless_->QueueStep(10, [] { in::KeyDown(pw::VK_SHIFT); });
  headless_->QueueStep(10, [] { in::Key(pw::VK_F4); });
  headless_->QueueStep(10, [] { in::KeyUp(pw::VK_SHIFT); });
  // The steps run from inside tk_MessageLoop, so the last of them must end it or the call below
  // would not return.
  headless_->QueueStep(10, [] { pw::PostQuitMessage(0); });
  tk_MessageLoop(1);
  // With two children, the next one after the second is the first.
  EXPECT_EQ(Active(), first->window());
  pw::RECT area;
  pw::GetClientRect(tk_MdiClient(), &area);
  for (FrameWindow* child : {first, second}) {
    pw::RECT r;
    pw::GetWindowRect(child->window(), &r);
    // The client rectangle starts at 0, so its right edge is its width. Children in rows each span
    // that whole width; side by side they would have about half.
    EXPECT_EQ(r.right - r.left, area.right) << "tiled in rows";
  }
  tk_DestroyFrame(second);
  tk_DestroyFrame(first);
}

TEST_F(MdiTest, AnActiveChildShowsItsOwnBarWithTheWindowMenuLast) {
  FrameWindow* first = tk_CreateDocumentWindow(frame, WString("One"), 0, 0, TK_FRAME_MDI_CHILD);
  FrameWindow* second = tk_CreateDocumentWindow(frame, WString("Two"), 0, 0, TK_FRAME_MDI_CHILD);
  MenuBar* bar = tk_CreateMenuBar(first);
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(first->window_menu(), bar) << "the child keeps its bar";
  PopupMenu* edit = tk_CreateSubmenu(WString("Edit"), bar, 0, nullptr);
  ASSERT_EQ(tk_AddMenuBarEntry(first, bar, edit, WString("Edit"), 1), 0);
  // The second child was made last and is active, so the first must be activated before its bar
  // can appear in the frame.
  pw::SendMessageW(tk_MdiClient(), pw::WM_MDIACTIVATE, reinterpret_cast<pw::WPARAM>(first->window()), 0);
  EXPECT_EQ(pw::GetMenu(frame->window()), bar->native());
  // The entry was added as "Edit" and reads "&Edit" in the bar: the mnemonic mark is put in by the
  // toolkit. "Window" follows although the test did not add it.
  EXPECT_EQ(BarEntry(0), u"&Edit");
  EXPECT_EQ(BarEntry(1), u"&Window");
  pw::SendMessageW(tk_MdiClient(), pw::WM_MDIACTIVATE, reinterpret_cast<pw::WPARAM>(second->window()), 0);
  EXPECT_EQ(pw::GetMenu(frame->window()), tk_MainMenu()) << "a child without a bar shows the main menu";
  // The first child is made active again so that its bar is the one on show when it is removed;
  // the frame then has to fall back to the main menu.
  pw::SendMessageW(tk_MdiClient(), pw::WM_MDIACTIVATE, reinterpret_cast<pw::WPARAM>(first->window()), 0);
  // The submenu is deleted before the bar that holds it.
  delete edit;
  EXPECT_EQ(tk_RemoveMenuBar(first, bar), 0);
  EXPECT_EQ(first->window_menu(), nullptr);
  EXPECT_EQ(pw::GetMenu(frame->window()), tk_MainMenu());
  // A child that goes while its bar is shown takes the bar out of the frame.
  MenuBar* again = tk_CreateMenuBar(second);
  pw::SendMessageW(tk_MdiClient(), pw::WM_MDIACTIVATE, reinterpret_cast<pw::WPARAM>(second->window()), 0);
  EXPECT_EQ(pw::GetMenu(frame->window()), again->native());
  // The child is destroyed without removing its bar first, so the frame itself must go back to the
  // main menu and not keep a menu whose owner is gone.
  tk_DestroyFrame(second);
  EXPECT_EQ(pw::GetMenu(frame->window()), tk_MainMenu());
  tk_DestroyFrame(first);
}


TEST_F(MdiTest, AChosenScriptEntryIsEvent11WithItsIdentifier) {
  namespace in = pw::input;
  FrameWindow* first = tk_CreateDocumentWindow(frame, WString("One"), 0, 0, TK_FRAME_MDI_CHILD);
  FrameWindow* second = tk_CreateDocumentWindow(frame, WString("Two"), 0, 0, TK_FRAME_MDI_CHILD);
  MenuBar* bar = tk_CreateMenuBar(second);
  PopupMenu* edit = tk_CreateSubmenu(WString("Edit"), bar, 300, nullptr);
  ASSERT_EQ(tk_AddMenuBarEntry(second, bar, edit, WString("Edit"), 1), 0);
  MenuCommand* copy = tk_AddMenuCommand(edit, WString("Copy"), 301, nullptr, 1);
  ASSERT_NE(copy, nullptr);
  // The second child was already active when its bar was made. Going to the first and back gives a
  // real change of activation, which puts the bar into the frame.
  for (FrameWindow* child : {first, second})
    pw::SendMessageW(tk_MdiClient(), pw::WM_MDIACTIVATE, reinterpret_cast<pw::WPARAM>(child->window()), 0);
  ASSERT_EQ(pw::GetMenu(frame->window()), bar->native());
  recorder.events.clear();
  // Alt+E opens Edit with Copy selected; Enter chooses it.
  headless_->QueueStep(10, [] { in::KeyDown(pw::VK_MENU); });
  // "E" works because the bar shows the entry as "&Edit", and Alt is still down when the key
  // arrives.
  headless_->QueueStep(10, [] { in::Key('E'); });
  headless_->QueueStep(10, [] { in::KeyUp(pw::VK_MENU); });
  headless_->QueueStep(10, [] { in::Key(pw::VK_RETURN); });
  headless_->QueueStep(10, [] { pw::PostQuitMessage(0); });
  tk_MessageLoop(1);
  // Two events come from one choice: opening the pop-up raises its own identifier, 300, and Enter
  // on "Copy" raises 301.
  EXPECT_EQ(Count(TK_COMMAND * 100000 + 300), 1) << "the pop-up opened";
  EXPECT_EQ(Count(TK_COMMAND * 100000 + 301), 1);
  EXPECT_EQ(Active(), second->window()) << "no child entry was taken for it";
  // Deleted from the inside out: the command, then its pop-up, then the child with the bar.
  delete copy;
  delete edit;
  tk_DestroyFrame(second);
  tk_DestroyFrame(first);
  // Without children the frame answers the entry itself.
  std::unique_ptr<PopupMenu> context(tk_CreatePopupMenu(nullptr, WString("Context"), 400, nullptr));
  // Declared after the pop-up, the command is destroyed before it, the same order as the deletes
  // above.
  std::unique_ptr<MenuCommand> paste(tk_AddMenuCommand(context.get(), WString("Paste"), 401, nullptr, 1));
  recorder.events.clear();
  // The message carries the number the native menu uses for the entry, and the event must carry
  // 401, the identifier given when it was made. The whole list is compared, so no second event may
  // come with it.
  pw::SendMessageW(frame->window(), pw::WM_COMMAND, static_cast<pw::WPARAM>(paste->menu_command()), 0);
  EXPECT_EQ(recorder.events, std::vector<int>{TK_COMMAND * 100000 + 401});
}

}  // namespace
