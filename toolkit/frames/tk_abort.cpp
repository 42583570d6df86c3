// The abort dialog: the "ABORTDLG" template, opening and closing with the
// other top-level windows disabled meanwhile, and the poll.
#include <string>
#include <vector>

#include "platform/controls/controls.h"
#include "platform/controls/dialog.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_dialogs.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"

namespace {

// These identifiers tie the two text lines of the template to the calls in AbortProc that fill
// them.
constexpr int kFirstLine = 100;
constexpr int kSecondLine = 101;

// Built on the first call and kept for good; positions and sizes are in dialog units, not pixels.
const pw::DialogTemplate& AbortTemplate() {
  static const pw::DialogTemplate t = [] {
    pw::DialogTemplate d;
    d.style = pw::WS_POPUP | pw::WS_VISIBLE | pw::WS_CAPTION | pw::WS_SYSMENU | pw::DS_MODALFRAME | pw::DS_SETFONT;
    d.cx = 134;
    d.cy = 82;
    d.items = {
        {pw::SS_CENTER | pw::WS_GROUP, 0, 0, 10, 132, 12, kFirstLine, u"static", u""},
        {pw::SS_CENTER | pw::WS_GROUP, 0, 0, 26, 133, 12, kSecondLine, u"static", u""},
        {pw::BS_PUSHBUTTON | pw::WS_TABSTOP, 0, 42, 57, 50, 14, pw::IDCANCEL, u"button", u"&Cancel"},
    };
    return d;
  }();
  return t;
}

// One record serves the whole program, so only one abort dialog can be open at a time. The texts
// and the cancellable flag must be filled in before the dialog is created, because AbortProc reads
// them during WM_INITDIALOG.
struct Abort {
  pw::HWND dialog = nullptr;
  std::u16string first_line;
  std::u16string second_line;
  std::u16string title;
  int cancellable = 0;
  int not_cancelled = 1;
  // The top-level windows this dialog disabled, to enable exactly those.
  std::vector<pw::HWND> disabled;
};

Abort& A() {
  static Abort a;
  return a;
}

pw::LONG_PTR AbortProc(pw::HWND h, pw::UINT m, pw::WPARAM w, pw::LPARAM) {
  Abort& a = A();
  switch (m) {
    case pw::WM_INITDIALOG: {
      pw::SetDlgItemTextW(h, kFirstLine, a.first_line.c_str());
      pw::SetDlgItemTextW(h, kSecondLine, a.second_line.c_str());
      if (!a.title.empty()) pw::SetWindowTextW(h, a.title.c_str());
      if (!a.cancellable) pw::EnableWindow(pw::GetDlgItem(h, pw::IDCANCEL), 0);
      a.not_cancelled = 1;
      a.dialog = h;
      pw::HWND parent = pw::GetParent(h);
      if (parent != nullptr) {
        pw::RECT p, own;
        pw::GetWindowRect(parent, &p);
        pw::GetWindowRect(h, &own);
        int w = own.right - own.left, ht = own.bottom - own.top;
        // Centres the dialog over its parent. With a parent from 100 to 900 and a dialog 200 wide,
        // the left edge is 100 + 400 - 100 = 400.
        pw::MoveWindow(h, p.left + (p.right - p.left) / 2 - w / 2, p.top + (p.bottom - p.top) / 2 - ht / 2, w, ht,
                       pw::TRUE);
      }
      return 1;
    }
    case pw::WM_COMMAND:
      if (pw::LOWORD(w) == pw::IDCANCEL) {
        // Cancelling only lowers the flag; the dialog stays up until tk_CloseAbortDialog is
        // called, and the program learns of it from tk_PollAbortDialog.
        a.not_cancelled = 0;
        return 1;
      }
      return 0;
    case pw::WM_DESTROY:
      // Covers a dialog destroyed by other means than tk_CloseAbortDialog, so that no stale handle
      // stays behind and a new dialog can be opened.
      if (a.dialog == h) a.dialog = nullptr;
      return 1;
    default:
      return 0;
  }
}

void DisableOthers(Abort& a) {
  for (pw::HWND h = pw::GetTopWindow(nullptr); h != nullptr; h = pw::GetWindow(h, pw::GW_HWNDNEXT)) {
    // Windows that are already disabled are passed over and not recorded, so closing the dialog
    // does not enable them by mistake.
    if (h == a.dialog || !pw::IsWindowEnabled(h)) continue;
    pw::EnableWindow(h, 0);
    a.disabled.push_back(h);
  }
}

void EnableOthers(Abort& a) {
  for (pw::HWND h : a.disabled)
    if (pw::IsWindow(h)) pw::EnableWindow(h, pw::TRUE);
  a.disabled.clear();
}

}  // namespace

int tk_ShowAbortDialog(ToolkitWindow*, int cancellable, std::string_view text, std::string_view title) {
  Abort& a = A();
  if (a.dialog != nullptr) return 0;
  std::u16string wide = tk_Widen(text);
  size_t feed = wide.find(u'\n');
  // The text is split at its first line feed; without one the whole text becomes the first line
  // and the second is empty. Later line feeds stay in the second line.
  a.first_line = wide.substr(0, feed);
  a.second_line = feed == std::u16string::npos ? std::u16string() : wide.substr(feed + 1);
  a.title = tk_Widen(title);
  a.cancellable = cancellable;
  pw::HWND main = tk_MainWindow();
  pw::HWND dialog = pw::CreateDialogIndirectParamW(tk_State().instance, &AbortTemplate(), main, AbortProc, 0);
  if (dialog == nullptr) return 0;
  a.dialog = dialog;
  pw::ShowWindow(dialog, pw::SW_SHOWNORMAL);
  // Needs a.dialog to be set already, or the dialog would disable itself with the rest.
  DisableOthers(a);
  return 1;
}

int tk_CloseAbortDialog() {
  Abort& a = A();
  if (a.dialog == nullptr) return 0;
  // The others are enabled before the dialog goes. Were they still disabled at that moment, the
  // system could find no window of this program to activate and would turn to another one.
  EnableOthers(a);
  pw::HWND dialog = a.dialog;
  a.dialog = nullptr;
  pw::DestroyWindow(dialog);
  a.not_cancelled = 1;
  return 1;
}

// Empties the message queue without waiting, so a long operation can call it repeatedly to keep
// the dialog alive. The record is looked at afresh for each message, since a dispatched one may
// close the dialog. Answers -3 once the user has cancelled, otherwise 0.
int tk_PollAbortDialog() {
  pw::MSG msg;
  while (pw::PeekMessageW(&msg, nullptr, 0, 0, pw::PM_REMOVE)) {
    Abort& a = A();
    if (a.dialog != nullptr && pw::IsDialogMessageW(a.dialog, &msg)) continue;
    pw::TranslateMessage(&msg);
    pw::DispatchMessageW(&msg);
  }
  return A().not_cancelled > 0 ? 0 : -3;
}

pw::HWND tk_AbortDialogWindow() { return A().dialog; }
