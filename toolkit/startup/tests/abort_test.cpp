// The abort dialog: one at a time, Cancel seen by the poll until closed,
// the two lines of its text, a long announcement, and the other top-level
// windows disabled while it is open and enabled again after.
#include <string>

#include "toolkit/startup/tests/canvas_fixture.h"
#include "platform/controls/dialog.h"
#include "toolkit/windows/tk_dialogs.h"

namespace {

using tktest::CanvasTest;

// Reads an item of the dialog now open. The buffer holds 511 characters and the ending zero,
// enough for the announcement of 300 below.
std::u16string ItemText(int id) {
  char16_t buffer[512] = {};
  pw::GetDlgItemTextW(tk_AbortDialogWindow(), id, buffer, 512);
  return buffer;
}

TEST_F(CanvasTest, AbortDialogCancelLinesAndOtherWindows) {
  pw::HWND other = pw::CreateWindowExW(0, u"PanelClass", u"Log", pw::WS_POPUP | pw::WS_CAPTION | pw::WS_VISIBLE, 10,
                                       10, 100, 100, nullptr, nullptr, nullptr, nullptr);
  pw::HWND already_off = pw::CreateWindowExW(0, u"PanelClass", u"Off", pw::WS_POPUP | pw::WS_CAPTION, 10, 10, 100,
                                             100, nullptr, nullptr, nullptr, nullptr);
  // Disabled before the dialog opens, so closing the dialog must leave it that way.
  pw::EnableWindow(already_off, 0);
  // The line break splits the text over two items: 100 takes the first line and 101 the second.
  ASSERT_EQ(tk_ShowAbortDialog(nullptr, 1, "Reading\nsecond line", "Query"), 1);
  EXPECT_EQ(tk_ShowAbortDialog(nullptr, 1, "Again", ""), 0) << "one at a time";
  EXPECT_EQ(ItemText(100), u"Reading");
  EXPECT_EQ(ItemText(101), u"second line");
  EXPECT_FALSE(pw::IsWindowEnabled(frame->window()));
  EXPECT_FALSE(pw::IsWindowEnabled(other)) << "a command in another window must not run mid-query";
  EXPECT_EQ(tk_PollAbortDialog(), 0);
  // Cancel leaves the dialog open and is remembered: the poll answers -3 however often it is
  // asked, and 0 again once the dialog is closed.
  pw::SendMessageW(tk_AbortDialogWindow(), pw::WM_COMMAND, pw::IDCANCEL, 0);
  EXPECT_EQ(tk_PollAbortDialog(), -3);
  EXPECT_EQ(tk_PollAbortDialog(), -3);
  EXPECT_EQ(tk_CloseAbortDialog(), 1);
  EXPECT_EQ(tk_CloseAbortDialog(), 0);
  EXPECT_TRUE(pw::IsWindowEnabled(frame->window()));
  EXPECT_TRUE(pw::IsWindowEnabled(other));
  EXPECT_FALSE(pw::IsWindowEnabled(already_off)) << "only what the dialog disabled comes back";
  EXPECT_EQ(tk_PollAbortDialog(), 0);

  std::string announcement(300, 'x');
  // With 0 as the second argument the Cancel button is disabled. Without a line break the second
  // item stays empty, whatever the length of the text.
  ASSERT_EQ(tk_ShowAbortDialog(nullptr, 0, announcement, std::string(80, 't')), 1);
  EXPECT_EQ(ItemText(100).size(), 300u) << "the whole text is taken";
  EXPECT_TRUE(ItemText(101).empty());
  EXPECT_FALSE(pw::IsWindowEnabled(pw::GetDlgItem(tk_AbortDialogWindow(), pw::IDCANCEL)));
  tk_CloseAbortDialog();
  // The test made these two windows without an owner, so it destroys them itself.
  pw::DestroyWindow(other);
  pw::DestroyWindow(already_off);
}

}  // namespace
