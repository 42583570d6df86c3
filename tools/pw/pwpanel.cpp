// pwpanel: a frame with a menu bar and a panel of standard controls, for
// driving the controls from outside (xdotool) under an X server. Every
// notification its frame hears is reported as "command <id> <code>", one
// line each, to the log (stdout by default); "ready <x-window> <x> <y>"
// names the window and where its client area starts on the screen.
//
//   pwpanel [--log FILE] [--snapshot FILE]
//
// --snapshot draws the panel headless into a PNG and exits.
#include <cstdio>
#include <string>

#include "platform/controls.h"
#include "platform/dialog.h"
#include "platform/gdi.h"
#include "platform/headless.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/message.h"
#include "platform/paint.h"
#include "platform/window.h"
#include "platform/x11/backend_choice.h"
#include "platform/x11/x11_backend.h"
#include "tools/pw/tool_main.h"

using namespace pw;

namespace {

std::FILE* g_log = stdout;
HWND g_main = nullptr;
constexpr UINT_PTR kReadyTimer = 1;
constexpr int kExit = 2;

void Say(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_COMMAND:
      Say("command " + std::to_string(LOWORD(w)) + " " + std::to_string(HIWORD(w)));
      if (LOWORD(w) == kExit && l == 0) DestroyWindow(hwnd);
      return 0;
    case WM_TIMER: {
      auto* x = dynamic_cast<x11::X11Backend*>(&GetBackend());
      if (w != kReadyTimer || (x != nullptr && !x->Shows(hwnd))) return 0;
      KillTimer(hwnd, kReadyTimer);
      POINT p{0, 0};
      ClientToScreen(hwnd, &p);
      Say("ready " + std::to_string(x != nullptr ? x->XWindowOf(hwnd) : 0) + " " + std::to_string(p.x) + " " +
          std::to_string(p.y));
      return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default: return DefWindowProcW(hwnd, msg, w, l);
  }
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
  AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), u"&File");
  g_main = CreateWindowExW(0, u"pwpanel", u"pwpanel", WS_OVERLAPPEDWINDOW, 520, 100, 340, 260, nullptr, bar, nullptr,
                           nullptr);
  HWND edit = Control(u"edit", u"", WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 10, 10, 10, 150, 22);
  Control(u"button", u"&Check", WS_TABSTOP | BS_AUTOCHECKBOX, 12, 10, 40, 100, 20);
  Control(u"button", u"&Radio", WS_TABSTOP | BS_RADIOBUTTON, 13, 120, 40, 100, 20);
  HWND list = Control(u"listbox", u"", WS_TABSTOP | WS_BORDER | LBS_NOTIFY | WS_VSCROLL, 11, 10, 70, 150, 80);
  for (const char16_t* s : {u"one", u"two", u"three"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  HWND combo = Control(u"combobox", u"", WS_TABSTOP | CBS_DROPDOWNLIST, 14, 170, 10, 140, 22);
  for (const char16_t* s : {u"red", u"green", u"blue"}) SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
  SendMessageW(combo, CB_SETCURSEL, 0, 0);
  Control(u"button", u"OK", WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK, 170, 120, 80, 24);
  ShowWindow(g_main, SW_SHOW);
  UpdateWindow(g_main);
  SetFocus(edit);
}

}  // namespace

int main(int argc, char** argv) {
  return pwtool::RunTool(argc, argv, "pwpanel", g_log, kReadyTimer,
                         {MakeWindows, [] { return g_main; }, [] { return g_main; },
                          [](MSG& m) { return IsWindow(g_main) && IsDialogMessageW(g_main, &m); }});
}
