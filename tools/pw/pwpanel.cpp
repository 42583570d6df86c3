// pwpanel: a frame with a menu bar, a panel of standard controls, tabs and
// a status window, for driving them from outside (xdotool) under an X
// server. Every notification its frame hears is reported, one line each,
// to the log (stdout by default): "command <id> <code>" (WM_COMMAND),
// "notify <id> <code>" (WM_NOTIFY), "size <kind> <left> <top> <right>
// <bottom>" (WM_SIZE: its kind and the window rectangle), "move <left> <top>
// <right> <bottom>" (WM_MOVE); "ready <x-window> <x> <y>" names the window
// and where its client area starts on the screen. File > Open...
// runs the open dialog in DIR and reports "open <path>" or "open none
// <error>"; File > Ask shows a message box and reports "box <answer>".
//
//   pwpanel [--dir DIR] [--log FILE] [--snapshot FILE]
//
// --snapshot draws the panel headless into a PNG and exits.
#include <cstdio>
#include <string>
#include <vector>

#include "base/sys/sys_path.h"

#include "base/text/wstring.h"
#include "platform/core/answers.h"
#include "platform/controls/common_controls.h"
#include "platform/dialogs/common_dialogs.h"
#include "platform/controls/controls.h"
#include "platform/controls/dialog.h"
#include "platform/core/gdi.h"
#include "platform/core/headless.h"
#include "platform/core/input.h"
#include "platform/controls/menu.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/x11/backend_choice.h"
#include "platform/x11/x11_backend.h"
#include "tools/pw/tool_main.h"

using namespace pw;

namespace {

std::FILE* g_log = stdout;
HWND g_main = nullptr;
HWND g_status = nullptr;
std::u16string g_dir;
constexpr UINT_PTR kReadyTimer = 1;
constexpr int kExit = 2;
constexpr int kOpen = 3;
constexpr int kAsk = 4;
constexpr int kTabs = 15;
constexpr int kStatus = 2000;

void OpenFile();

void Say(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

// The window rectangle: "left top right bottom".
std::string WindowBox(HWND hwnd) {
  RECT r{};
  GetWindowRect(hwnd, &r);
  return std::to_string(r.left) + " " + std::to_string(r.top) + " " + std::to_string(r.right) + " " +
         std::to_string(r.bottom);
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_COMMAND:
      Say("command " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)));
      if (l != 0) return 0;
      if (LOWORD(w) == kExit) DestroyWindow(hwnd);
      if (LOWORD(w) == kOpen) OpenFile();
      if (LOWORD(w) == kAsk)
        Say("box " + std::to_string(MessageBoxW(hwnd, u"Keep the changes?", u"pwpanel question", MB_YESNO | MB_ICONQUESTION)));
      return 0;
    case WM_NOTIFY: {
      const auto* nm = reinterpret_cast<const NMHDR*>(l);
      Say("notify " + std::to_string(nm->idFrom) + " " + std::to_string(static_cast<int>(nm->code)));
      if (nm->code == TCN_SELCHANGE) {
        std::string page = "page " + std::to_string(SendMessageW(nm->hwndFrom, TCM_GETCURSEL, 0, 0) + 1);
        std::u16string text(page.begin(), page.end());
        SendMessageW(g_status, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(text.c_str()));
      }
      return 0;
    }
    case WM_SIZE:
      if (g_status != nullptr) SendMessageW(g_status, WM_SIZE, w, l);
      Say("size " + std::to_string(w) + " " + WindowBox(hwnd));
      return 0;
    case WM_MOVE: Say("move " + WindowBox(hwnd)); return 0;
    case WM_TIMER: {
      std::string line;
      if (pwtool::ReadyLine(hwnd, w, kReadyTimer, hwnd, line)) Say(line);
      return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, w, l);
  }
}

// The open dialog in --dir's directory; the path is reported in UTF-8.
void OpenFile() {
  char16_t file[512] = {};
  OPENFILENAMEW ofn;
  ofn.hwndOwner = g_main;
  ofn.lpstrFilter = u"Text files\0*.txt\0All files\0*.*\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = 512;
  ofn.lpstrInitialDir = g_dir.empty() ? nullptr : g_dir.c_str();
  ofn.Flags = OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (GetOpenFileNameW(&ofn)) Say("open " + sys_ToNativeText(WString::FromWide(file).ToEscaped()));
  else Say("open none " + std::to_string(CommDlgExtendedError()));
}

HWND Control(const char16_t* cls, const char16_t* text, DWORD style, int id, int x, int y, int w, int h) {
  return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, g_main,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

void MakeWindows() {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = u"pwpanel";
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  RegisterClassExW(&wc);
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuW(file, MF_STRING, kExit, u"E&xit");
  AppendMenuW(file, MF_STRING, kOpen, u"&Open...");
  AppendMenuW(file, MF_STRING, kAsk, u"&Ask");
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  g_main = CreateWindowExW(0, u"pwpanel", u"pwpanel", WS_OVERLAPPEDWINDOW, 520, 100, 340, 280, nullptr, bar, nullptr,
                           nullptr);
  HWND edit = Control(u"edit", u"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 10, 150, 22);
  Control(u"button", u"&Check", WS_TABSTOP | BS_AUTOCHECKBOX, 12, 10, 40, 100, 20);
  Control(u"button", u"&Radio", WS_TABSTOP | BS_RADIOBUTTON, 13, 120, 40, 100, 20);
  HWND list = Control(u"listbox", u"", WS_TABSTOP | WS_BORDER | LBS_NOTIFY | WS_VSCROLL, 11, 10, 70, 150, 80);
  for (const char16_t* s : {u"one", u"two", u"three"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  HWND combo = Control(u"combobox", u"", WS_TABSTOP | CBS_DROPDOWNLIST, 14, 170, 10, 140, 22);
  for (const char16_t* s : {u"red", u"green", u"blue"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  HWND tabs = Control(u"SysTabControl32", u"", WS_TABSTOP | TCS_HOTTRACK, kTabs, 170, 40, 150, 70);
  for (const char16_t* label : {u"One", u"Two"}) {
    TCITEMW item;
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<char16_t*>(label);
    SendMessageW(tabs, TCM_INSERTITEMW, SendMessageW(tabs, TCM_GETITEMCOUNT, 0, 0), reinterpret_cast<LPARAM>(&item));
  }
  Control(u"button", u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 170, 120, 80, 24);
  g_status = CreateStatusWindowW(WS_CHILD | WS_VISIBLE | SBARS_SIZEGRIP, u"Ready", g_main, kStatus);
  const int parts[] = {200, -1};
  SendMessageW(g_status, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
  SendMessageW(g_status, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(u"page 1"));
  ShowWindow(g_main, SW_SHOW);
  UpdateWindow(g_main);
  SetFocus(edit);
}

}  // namespace

int main(int argc, char** argv) {
  // --dir is this tool's own: the rest go to the shared start.
  std::vector<char*> rest;
  for (int i = 0; i < argc; ++i) {
    if (std::string(argv[i]) == "--dir" && i + 1 < argc) {
      WString dir;
      dir.AssignEscaped(sys_FromNative(argv[++i]));
      g_dir = std::u16string(dir.View());
    } else {
      rest.push_back(argv[i]);
    }
  }
  argc = static_cast<int>(rest.size());
  argv = rest.data();
  return pwtool::RunTool(argc, argv, "pwpanel", g_log, kReadyTimer,
                         {MakeWindows, [] { return g_main; }, [] { return g_main; },
                          [](MSG& m) { return IsWindow(g_main) && IsDialogMessageW(g_main, &m); }});
}
