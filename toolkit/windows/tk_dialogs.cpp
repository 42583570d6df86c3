// The block dialog, the confirmation and the notice box.
#include "toolkit/windows/tk_dialogs.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/text/message.h"
#include "platform/core/dc_guards.h"
#include "platform/core/answers.h"
#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"

namespace {

// One record per button that was really created. The index is both its place in the vector and the
// dialog's answer, saved is the procedure ButtonProc hands messages on to, and mnemonic is a key
// code, or 0 for none.
struct BlockButton {
  int index = 0;
  pw::HWND window = nullptr;
  pw::WNDPROC saved = nullptr;
  int mnemonic = 0;
};

// The one block dialog's state. Button records are kept here rather than
// in a window property, where the toolkit looks for its own objects.
struct Block {
  pw::HWND owner = nullptr;
  pw::HWND dialog = nullptr;
  // Stays -1 unless a button is chosen, so closing, Escape and a loop that ends early all give the
  // same answer.
  int result = -1;
  std::vector<BlockButton> buttons;
};

Block& State() {
  static Block b;
  return b;
}

// The pointer leads into the vector and holds only until a button is added or the state is reset.
BlockButton* RecordOf(pw::HWND h) {
  for (BlockButton& b : State().buttons)
    if (b.window == h) return &b;
  return nullptr;
}

// The owner is enabled before the dialog disappears: a disabled window cannot be activated, and
// the system would bring some other window to the front. The quit message then ends the loop in
// tk_BlockDialog, which reads the result.
void Choose(int result) {
  Block& s = State();
  if (s.owner != nullptr) pw::EnableWindow(s.owner, pw::TRUE);
  s.result = result;
  pw::PostQuitMessage(0);
}

// Measures a single line, since the call gives line breaks no meaning; text of several lines has
// to be split first.
pw::SIZE Measure(pw::HDC dc, std::u16string_view text) {
  pw::SIZE size{0, 0};
  pw::GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  return size;
}

void MoveFocus(BlockButton& from, int step) {
  auto& all = State().buttons;
  int n = static_cast<int>(all.size());
  // Adding n keeps the remainder from going negative, so the ends wrap: of three buttons, stepping
  // back from 0 gives (0 - 1 + 3) % 3 = 2.
  BlockButton& to = all[static_cast<size_t>((from.index + step + n) % n)];
  // The old button loses the default look before the new one gains it. With a single button both
  // are the same window, and this order leaves it the default.
  pw::SendMessageW(from.window, pw::BM_SETSTYLE, pw::BS_PUSHBUTTON, pw::TRUE);
  pw::SendMessageW(to.window, pw::BM_SETSTYLE, pw::BS_DEFPUSHBUTTON, pw::TRUE);
  pw::SetFocus(to.window);
}

// The dialog's loop does not call IsDialogMessage, so Tab, the arrows, Enter, Escape and the
// mnemonics work only because they are handled here, on the button that has the focus.
pw::LRESULT ButtonProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  BlockButton* record = RecordOf(h);
  if (record == nullptr) return pw::DefWindowProcW(h, m, w, l);
  pw::WNDPROC saved = record->saved;
  if (m == pw::WM_KEYDOWN || m == pw::WM_SYSKEYDOWN) {
    int key = static_cast<int>(w);
    bool shift = (pw::GetKeyState(pw::VK_SHIFT) & 0x8000) != 0;
    if (m == pw::WM_KEYDOWN && key == pw::VK_RETURN) {
      Choose(record->index);
      return 0;
    }
    if (m == pw::WM_KEYDOWN && key == pw::VK_ESCAPE) {
      Choose(-1);
      return 0;
    }
    if (m == pw::WM_KEYDOWN && (key == pw::VK_RIGHT || key == pw::VK_DOWN || (key == pw::VK_TAB && !shift))) {
      MoveFocus(*record, 1);
    } else if (m == pw::WM_KEYDOWN && (key == pw::VK_LEFT || key == pw::VK_UP || (key == pw::VK_TAB && shift))) {
      MoveFocus(*record, -1);
    } else {
      // Reached by other plain keys and by keys pressed with Alt, so both Y and Alt+Y choose
      // "&Yes". The comparison works because the key codes of letters and digits equal their
      // upper-case character codes.
      for (const BlockButton& b : State().buttons) {
        if (b.mnemonic != 0 && b.mnemonic == (key & 0xFF)) {
          Choose(b.index);
          return 0;
        }
      }
    }
  } else if (m == pw::WM_SYSCOMMAND) {
    return 0;
  }
  return pw::CallWindowProcW(saved, h, m, w, l);
}

// Takes the place of the class's procedure. It hides the dialog but never destroys it, because
// tk_BlockDialog still needs the window and its buttons after the loop.
pw::LRESULT BlockProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM l) {
  if (m == pw::WM_CLOSE) {
    Choose(-1);
    pw::ShowWindow(h, pw::SW_HIDE);
    return 0;
  }
  // A zero high word is a button click, with the button's handle in l. A command without a handle
  // matches no record, since buttons that failed to be created are never recorded.
  if (m == pw::WM_COMMAND && pw::HIWORD(w) == 0) {
    BlockButton* record = RecordOf(reinterpret_cast<pw::HWND>(l));
    if (record != nullptr) {
      Choose(record->index);
      pw::ShowWindow(h, pw::SW_HIDE);
    }
  }
  return pw::DefWindowProcW(h, m, w, l);
}

// Empty parts are skipped and take no index: "A||B" gives A as 0 and B as 1, and an empty string
// gives no labels.
std::vector<std::u16string> SplitLabels(const std::u16string& buttons) {
  std::vector<std::u16string> out;
  size_t start = 0;
  while (start <= buttons.size()) {
    size_t bar = buttons.find(u'|', start);
    if (bar == std::u16string::npos) bar = buttons.size();
    if (bar > start) out.push_back(buttons.substr(start, bar - start));
    start = bar + 1;
  }
  return out;
}

}  // namespace

// Gives the key that chooses a button, from the character after the first ampersand: "&Yes" gives
// 'Y', "&no" gives 'N' (0x6E - 0x20 = 0x4E). It is 0 when there is no ampersand, nothing follows
// it, or what follows is neither letter nor digit.
int tk_MnemonicKey(std::u16string_view label) {
  size_t amp = label.find(u'&');
  if (amp == std::u16string_view::npos || amp + 1 >= label.size()) return 0;
  int c = label[amp + 1] & 0xFF;
  // The accented letters of Latin-1 count as well; 0xD7 and 0xF7 are left out because they are the
  // multiplication and division signs.
  bool upper = (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
  bool lower = (c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7);
  if (upper || (c >= '0' && c <= '9')) return c;
  // Only letters fold: anything else would answer to a control key.
  if (lower) return c - 0x20;
  return 0;
}

// Builds the dialog at a dummy size, measures text and labels, lays everything out, then runs its
// own message loop until Choose posts a quit. Answers the zero-based index of the chosen button,
// or -1 when none was chosen, another block dialog is open or the window could not be made.
int tk_BlockDialog(ToolkitWindow*, std::string_view title, std::string_view text, std::string_view buttons,
                   std::string_view) {
  Block& s = State();
  if (s.dialog != nullptr) return -1;  // one block dialog at a time
  s = Block{};
  // Asked before the dialog exists, since the dialog would itself become the active window.
  s.owner = pw::GetActiveWindow();
  std::u16string wide_title = tk_Widen(title);
  // An image name asks the image services, which deliver none here: the
  // dialog keeps no image area.
  pw::HWND dialog = pw::CreateWindowExW(pw::WS_EX_DLGMODALFRAME | pw::WS_EX_TOPMOST, u"BlockClass",
                                        wide_title.c_str(), pw::WS_SYSMENU | pw::WS_CAPTION, 100, 100, 100, 100,
                                        s.owner, nullptr, tk_State().instance, nullptr);
  if (dialog == nullptr) return -1;
  s.dialog = dialog;
  pw::SetWindowLongPtrW(dialog, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(BlockProc));
  pw::HFONT font = tk_ToolkitFont();
  int button_width = 50, button_height = 20;
  int lines = 1, text_width = 1;
  std::u16string wide_text = tk_Widen(text);
  pw::HWND label = pw::CreateWindowExW(0, u"static", wide_text.c_str(), pw::WS_CHILD | pw::WS_VISIBLE, 0, 0, 1, 1,
                                       dialog, nullptr, tk_State().instance, nullptr);
  if (font != nullptr) pw::SendMessageW(label, pw::WM_SETFONT, reinterpret_cast<pw::WPARAM>(font), 0);
  {
    // The text and the buttons are measured in the dialog's font.
    pw::WindowDC dc(dialog);
    pw::Selection selected(dc, font);
    if (wide_text.empty()) {
      text_width = std::max(1, static_cast<int>(Measure(dc, u" ").cx));
    } else {
      lines += static_cast<int>(std::count(wide_text.begin() + 1, wide_text.end(), u'\n'));
      size_t start = 0;
      while (start < wide_text.size()) {
        // From the second piece on, start stands on the newline that ended the one before;
        // searching from start itself would find it again and never advance.
        size_t end = wide_text.find(u'\n', start + 1);
        if (end == std::u16string::npos) end = wide_text.size();
        text_width = std::max(text_width, static_cast<int>(Measure(dc, std::u16string_view(wide_text).substr(start, end - start)).cx));
        start = end;
      }
    }
    for (const std::u16string& l : SplitLabels(tk_Widen(buttons))) {
      pw::HWND b = pw::CreateWindowExW(0, u"button", l.c_str(),
                                       pw::WS_CHILD | pw::WS_VISIBLE | pw::WS_GROUP | pw::WS_TABSTOP | pw::BS_PUSHBUTTON,
                                       0, 0, 1, 1, dialog, nullptr, tk_State().instance, nullptr);
      if (b == nullptr) continue;
      if (font != nullptr) pw::SendMessageW(b, pw::WM_SETFONT, reinterpret_cast<pw::WPARAM>(font), 0);
      BlockButton record;
      // Counted from the records rather than the labels, because MoveFocus uses the index as a
      // position in the vector.
      record.index = static_cast<int>(s.buttons.size());
      record.window = b;
      record.mnemonic = tk_MnemonicKey(l);
      record.saved = reinterpret_cast<pw::WNDPROC>(
          pw::SetWindowLongPtrW(b, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(ButtonProc)));
      s.buttons.push_back(record);
      pw::SIZE size = Measure(dc, l);
      button_width = std::max(button_width, static_cast<int>(size.cx));
      button_height = std::max(button_height, static_cast<int>(size.cy));
    }
  }
  int text_height = lines * tk_ToolkitLineHeight();
  button_width += 10;
  button_height += 2;

  int count = static_cast<int>(s.buttons.size());
  // Gaps of 5 lie between the buttons only: two of width 60 make 65 * 2 - 5 = 125. The content is
  // then at least 145 wide, and they start at 10 and 75.
  int row = (button_width + 5) * count - 5;
  int content = std::max({text_width + 20, row + 20, 100});
  int upper = text_height;
  // The 30 is three gaps of 10: above the text, between text and buttons, and below the buttons.
  int total = pw::GetSystemMetrics(pw::SM_CYCAPTION) + upper + pw::GetSystemMetrics(pw::SM_CYDLGFRAME) +
              button_height + 30;
  pw::MoveWindow(dialog, (pw::GetSystemMetrics(pw::SM_CXSCREEN) - content) / 2,
                 (pw::GetSystemMetrics(pw::SM_CYSCREEN) - total) / 2, content + 6, total + 6, pw::TRUE);
  pw::MoveWindow(label, (content - text_width) / 2, 10, text_width, text_height, pw::TRUE);
  int x = (content - row) / 2;
  for (const BlockButton& b : s.buttons) {
    pw::MoveWindow(b.window, x, upper + 20, button_width, button_height, pw::TRUE);
    x += button_width + 5;
  }

  // Disabling the owner is what makes the dialog modal. It waits until here so that the early
  // returns above cannot leave the owner disabled.
  if (s.owner != nullptr) pw::EnableWindow(s.owner, 0);
  pw::EnableWindow(dialog, pw::TRUE);
  pw::ShowWindow(dialog, pw::SW_SHOWNORMAL);
  if (!s.buttons.empty()) {
    pw::SendMessageW(s.buttons.front().window, pw::BM_SETSTYLE, pw::BS_DEFPUSHBUTTON, pw::TRUE);
    pw::SetFocus(s.buttons.front().window);
  }
  pw::MSG msg;
  for (;;) {
    tk_BeforeWait();
    // Takes messages for every window of the thread, so the others go on painting. Both a quit (0)
    // and an error (-1) end the loop.
    if (pw::GetMessageW(&msg, nullptr, 0, 0) <= 0) break;
    pw::TranslateMessage(&msg);
    pw::DispatchMessageW(&msg);
  }
  // Covers a loop that ended without Choose. The owner may have been destroyed in the meantime,
  // hence the check.
  if (s.owner != nullptr && pw::IsWindow(s.owner)) pw::EnableWindow(s.owner, pw::TRUE);
  // The original procedures go back before the windows are destroyed, so the last messages of the
  // buttons no longer pass through ButtonProc.
  for (BlockButton& b : s.buttons)
    if (pw::IsWindow(b.window)) pw::SetWindowLongPtrW(b.window, pw::GWLP_WNDPROC, reinterpret_cast<pw::LONG_PTR>(b.saved));
  // Copied out first, because resetting the state below puts it back to -1. That reset also clears
  // the dialog handle, which lets the next block dialog open.
  int result = s.result;
  pw::DestroyWindow(dialog);
  s = Block{};
  return result;
}

// Only the first button, index 0, counts as yes. No, Escape, closing and a dialog that could not
// open all answer 0.
int tk_ConfirmBox(ToolkitWindow* window, std::string_view title, std::string_view question) {
  return tk_BlockDialog(window, title, question, "&Yes|&No", "") == 0 ? 1 : 0;
}

int tk_NoticeBox(ToolkitWindow*, std::string_view text, int severity) {
  // One title and icon per kind, whichever way the box comes.
  return util_ShowMessage(nullptr, text, severity);
}
