// Multi-line edits.
#include "toolkit/controls/tk_multiline.h"

#include <new>

#include "base/text/message.h"
#include "base/text/wstring.h"
#include "platform/controls/controls.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/controls/tk_buttons.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/controls/tk_lists.h"
#include "toolkit/windows/tk_state.h"

namespace {

constexpr std::size_t kPiece = 250;

}  // namespace

void MultiLineEdit::SetDisabled(int flag) {
  // The flag is kept even without a window. Flag 0 enables the window only while editable is 1, so
  // a text made read-only through tk_SetMultiLineEditable stays disabled.
  disabled_ = flag;
  if (window_ != nullptr) pw::EnableWindow(window_, flag == 0 && editable == 1 ? pw::TRUE : 0);
}

MultiLineEdit* tk_CreateMultiLineEdit(ToolkitWindow* container, int lines, int characters, int wrap, int flags) {
  FlowLayout* layout = container != nullptr ? container->Layout() : nullptr;
  if (layout == nullptr || container->window() == nullptr) return nullptr;
  int w = characters * tk_ToolkitCharWidth() + 5;
  int h = lines * kListRowHeight + 5;
  // With ES_WANTRETURN set, the key procedure's Enter leaves the key to the edit as a new line
  // instead of pressing the default button.
  pw::DWORD style = pw::WS_CHILD | pw::WS_VISIBLE | pw::ES_MULTILINE | pw::ES_WANTRETURN;
  if (flags & 128) {
    w += pw::GetSystemMetrics(pw::SM_CXBORDER) + pw::GetSystemMetrics(pw::SM_CXVSCROLL);
    h += 2 * pw::GetSystemMetrics(pw::SM_CYBORDER);
  } else {
    style |= pw::WS_BORDER | pw::WS_VSCROLL;
  }
  // Without ES_AUTOHSCROLL a multi-line edit wraps its lines; the scroll bar's height is added so
  // that it takes no room from the text.
  if (!wrap) {
    h += pw::GetSystemMetrics(pw::SM_CYHSCROLL);
    style |= pw::WS_HSCROLL | pw::ES_AUTOHSCROLL;
  }
  int x = -1, y = -1;
  if (layout->Place(x, y, w, h) != 0) return nullptr;
  pw::HWND window = pw::CreateWindowExW(0, u"edit", u"", style, x, y, w, h, container->window(), nullptr,
                                        tk_State().instance, nullptr);
  if (window == nullptr) return nullptr;
  // A limit of 0 lifts the edit's default limit on typed text to the largest it allows.
  pw::SendMessageW(window, pw::EM_LIMITTEXT, 0, 0);
  auto* edit = new MultiLineEdit(window, nullptr, container);
  tk_Subclass(edit, tk_ControlKeyProc);
  return edit;
}

int tk_SetMultiLineText(MultiLineEdit* edit, const std::vector<std::string>& lines) {
  if (edit == nullptr || edit->window() == nullptr) return 0;
  std::string joined;
  try {
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) joined += "\r\n";
      joined += lines[i];
    }
  } catch (const std::bad_alloc&) {
    msg_Report("Can not allocate enough memory for textwidget content", 8);
    return -1;
  }
  tk_SetWindowText(edit->window(), WString(std::string_view(joined)));
  return 0;
}

std::vector<std::string> tk_GetMultiLineText(MultiLineEdit* edit) {
  if (edit == nullptr || edit->window() == nullptr) return {};
  WString text;
  tk_GetWindowText(edit->window(), text);
  std::string narrow;
  // Keeps one byte per character, so U+00E9 becomes byte E9 and U+20AC a question mark.
  for (char16_t c : text.View()) narrow += c < 256 ? static_cast<char>(c) : '?';
  // tk_SplitText would turn an empty text into one blank line.
  if (narrow.empty()) return {};
  return tk_SplitText(narrow);
}

void tk_SetMultiLineEditable(MultiLineEdit* edit, int flag) {
  if (edit == nullptr) return;
  edit->editable = flag;
  if (edit->window() != nullptr) pw::SendMessageW(edit->window(), pw::EM_SETREADONLY, flag ? 0 : 1, 0);
}

std::vector<std::string> tk_SplitText(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    std::size_t end = text.find('\n', start);
    std::string_view piece = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (!piece.empty() && piece.back() == '\r') piece.remove_suffix(1);
    // A text ending in a line feed has an empty last piece, so it too ends in a blank line.
    if (piece.empty()) out.emplace_back(" ");
    while (!piece.empty()) {
      if (piece.size() <= kPiece) {
        out.emplace_back(piece);
        break;
      }
      std::size_t blank = piece.substr(0, kPiece).rfind(' ');
      // A blank at position 0 would give an empty line, so the cut is then made after 250. 600
      // characters without a blank give 250, 250 and 100; 300 with their last usable blank at 240
      // give 240 and 59.
      if (blank == std::string_view::npos || blank == 0) {
        out.emplace_back(piece.substr(0, kPiece));
        piece.remove_prefix(kPiece);
      } else {
        out.emplace_back(piece.substr(0, blank));
        piece.remove_prefix(blank + 1);
      }
    }
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}
