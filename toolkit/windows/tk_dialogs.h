// Ready-made dialogs: the block dialog (a modal question with a row of
// buttons, in a loop of its own), the yes/no confirmation and the notice
// box. One block dialog at a time.
#pragma once

#include <string_view>

#include "base/text/wstring.h"
#include "platform/base/pw_types.h"

class ToolkitWindow;

// The index of the chosen button (0 for the first), -1 when the dialog was
// closed or Esc pressed. buttons: labels separated by "|", "&" before a
// mnemonic. The window is not used; the active window owns the dialog and
// is disabled while it is open.
int tk_BlockDialog(ToolkitWindow* window, std::string_view title, std::string_view text, std::string_view buttons,
                   std::string_view image_name);
// 1 for "&Yes", else 0.
int tk_ConfirmBox(ToolkitWindow* window, std::string_view title, std::string_view question);
// The message box's answer; severity a message level (base/text/message.h):
// MSG_INFO information, MSG_WARNING warning, MSG_ERROR or MSG_FATAL error,
// anything else no icon.
int tk_NoticeBox(ToolkitWindow* window, std::string_view text, int severity);
// The key a label's mnemonic answers to: the character after the first
// "&", lower-case letters folded to upper case, digits and upper-case
// letters as they are; 0 for no mnemonic or any other character.
int tk_MnemonicKey(std::u16string_view label);

// The abort dialog that long operations poll for a cancel request: one at
// a time, modeless, owned by the main window. While it is open every other
// top-level window is disabled, so nothing but Cancel can be chosen; they
// are enabled again when it closes. The text's first line goes to the
// upper line, the rest to the lower; texts of any length are taken and
// show what fits.
int tk_ShowAbortDialog(ToolkitWindow* window, int cancellable, std::string_view text, std::string_view title);
int tk_CloseAbortDialog();
// 0, or -3 once Cancel was pressed.
int tk_PollAbortDialog();
pw::HWND tk_AbortDialogWindow();
