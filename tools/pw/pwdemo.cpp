// pwdemo: a window whose child draws lines, rectangles, a blit and text in
// both fonts, and reports each input message it gets, one line each:
//   ready WID X Y       the window shows; WID its X window (0 headless),
//                       X Y the screen position of the drawing child
//   WM_LBUTTONDOWN X Y  (and the other buttons) in the child's coordinates
//   WM_KEYDOWN VK ext=E (and WM_KEYUP) E: bit 24 of lParam
//   WM_CHAR 'c' / WM_CHAR U+XXXX
//   WM_ACTIVATEAPP 1/0  the program becomes active or inactive
//   WM_CLOSE            then the program ends with 0
// Options: --log FILE (else standard output); --snapshot FILE draws on the
// headless backend, writes the child's picture and ends.
#include <cstdio>
#include <memory>
#include <string>

#include "platform/core/gdi.h"
#include "platform/core/dc_guards.h"
#include "platform/core/headless.h"
#include "platform/core/input.h"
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
HWND g_canvas = nullptr;
constexpr UINT_PTR kReadyTimer = 1;

void Say(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

void Paint(HDC dc, const RECT& client) {
  FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  // Lines: solid, dashed, wide.
  HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 192));
  HPEN dash = CreatePen(PS_DASH, 1, RGB(0, 0, 0));
  HPEN wide = CreatePen(PS_SOLID, 3, RGB(0, 128, 0));
  HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 128));
  HFONT arial = CreateFontW(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0,
                            0, 0, 0, u"Arial");
  {
    Selection pen(dc, blue);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 150, 60);
    pen.Change(dash);
    MoveToEx(dc, 10, 70, nullptr);
    LineTo(dc, 150, 70);
    pen.Change(wide);
    MoveToEx(dc, 10, 80, nullptr);
    LineTo(dc, 150, 100);
    // Rectangles: outlined and filled, and a polygon.
    Selection brush(dc, yellow);
    pen.Change(blue);
    Rectangle(dc, 170, 10, 240, 60);
    pen.Change(GetStockObject(NULL_PEN));
    brush.Change(GetStockObject(GRAY_BRUSH));
    Rectangle(dc, 250, 10, 320, 60);
    pen.Change(blue);
    brush.Change(yellow);
    const POINT star[] = {{200, 70}, {215, 115}, {175, 87}, {225, 87}, {185, 115}};
    Polygon(dc, star, 5);
    // A blit: a monochrome checker through red and white.
    const unsigned char bits[16] = {0xF0, 0, 0xF0, 0, 0xF0, 0, 0xF0, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0, 0x0F, 0};
    HBITMAP checker = CreateBitmap(8, 8, 1, 1, bits);
    {
      MemoryDC mem(dc);
      Selection source(mem, checker);
      SetTextColor(dc, RGB(192, 0, 0));
      SetBkColor(dc, RGB(255, 255, 255));
      StretchBlt(dc, 250, 70, 48, 48, mem, 0, 0, 8, 8, SRCCOPY);
    }
    DeleteObject(checker);
    // Text in both fonts.
    Selection font(dc, arial);
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    TextOutW(dc, 10, 130, u"Product window label", 20);
    font.Change(GetStockObject(SYSTEM_FIXED_FONT));
    TextOutW(dc, 10, 150, u"Product window label", 20);
  }
  DeleteObject(arial);
  DeleteObject(yellow);
  DeleteObject(blue);
  DeleteObject(dash);
  DeleteObject(wide);
}

std::string KeyLine(const char* name, WPARAM w, LPARAM l) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%s 0x%02X ext=%d", name, static_cast<unsigned>(w),
                static_cast<int>((l >> 24) & 1));
  return buffer;
}

bool ReportInput(UINT msg, WPARAM w, LPARAM l) {
  static const struct {
    UINT msg;
    const char* name;
  } kButtons[] = {{WM_LBUTTONDOWN, "WM_LBUTTONDOWN"}, {WM_LBUTTONUP, "WM_LBUTTONUP"},
                  {WM_RBUTTONDOWN, "WM_RBUTTONDOWN"}, {WM_RBUTTONUP, "WM_RBUTTONUP"},
                  {WM_MBUTTONDOWN, "WM_MBUTTONDOWN"}, {WM_MBUTTONUP, "WM_MBUTTONUP"}};
  for (const auto& b : kButtons) {
    if (b.msg == msg) {
      Say(std::string(b.name) + " " + std::to_string(GET_X_LPARAM(l)) + " " + std::to_string(GET_Y_LPARAM(l)));
      return true;
    }
  }
  switch (msg) {
    case WM_KEYDOWN: Say(KeyLine("WM_KEYDOWN", w, l)); return true;
    case WM_KEYUP: Say(KeyLine("WM_KEYUP", w, l)); return true;
    case WM_SYSKEYDOWN: Say(KeyLine("WM_SYSKEYDOWN", w, l)); return true;
    case WM_MOUSEWHEEL: Say("WM_MOUSEWHEEL " + std::to_string(GET_WHEEL_DELTA_WPARAM(w))); return true;
    case WM_CHAR: {
      char buffer[32];
      if (w >= 0x20 && w < 0x7F) {
        std::snprintf(buffer, sizeof buffer, "WM_CHAR '%c'", static_cast<char>(w));
      } else {
        std::snprintf(buffer, sizeof buffer, "WM_CHAR U+%04X", static_cast<unsigned>(w));
      }
      Say(buffer);
      return true;
    }
    default: return false;
  }
}

LRESULT CanvasProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_PAINT) {
    PaintScope dc(hwnd);
    RECT client;
    GetClientRect(hwnd, &client);
    Paint(dc, client);
    return 0;
  }
  if (msg == WM_LBUTTONDOWN) SetFocus(hwnd);
  ReportInput(msg, w, l);
  return DefWindowProcW(hwnd, msg, w, l);
}

LRESULT MainProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  switch (msg) {
    case WM_SIZE:
      if (g_canvas != nullptr) MoveWindow(g_canvas, 0, 0, GET_X_LPARAM(l), GET_Y_LPARAM(l), TRUE);
      return 0;
    case WM_SETFOCUS:
      if (g_canvas != nullptr) SetFocus(g_canvas);
      return 0;
    case WM_TIMER: {
      std::string line;
      if (pwtool::ReadyLine(hwnd, w, kReadyTimer, g_canvas, line)) Say(line);
      return 0;
    }
    case WM_ACTIVATEAPP:
      Say(std::string("WM_ACTIVATEAPP ") + (w ? "1" : "0"));
      return 0;
    case WM_CLOSE:
      Say("WM_CLOSE");
      DestroyWindow(hwnd);
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    default:
      ReportInput(msg, w, l);
      return DefWindowProcW(hwnd, msg, w, l);
  }
}

void MakeWindows() {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = MainProc;
  wc.lpszClassName = u"pwdemo";
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  wc.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
  RegisterClassExW(&wc);
  wc.lpfnWndProc = CanvasProc;
  wc.lpszClassName = u"pwcanvas";
  RegisterClassExW(&wc);
  g_main = CreateWindowExW(0, u"pwdemo", u"pwdemo", WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, 100, 100, 360, 240, nullptr,
                           nullptr, nullptr, nullptr);
  g_canvas = CreateWindowExW(0, u"pwcanvas", u"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, g_main, nullptr, nullptr, nullptr);
  RECT client;
  GetClientRect(g_main, &client);
  MoveWindow(g_canvas, 0, 0, client.right, client.bottom, TRUE);
  ShowWindow(g_main, SW_SHOW);
  UpdateWindow(g_main);
  SetFocus(g_canvas);
}

}  // namespace

int main(int argc, char** argv) {
  return pwtool::RunTool(argc, argv, "pwdemo", g_log, kReadyTimer,
                         {MakeWindows, [] { return g_main; }, [] { return g_canvas; }});
}
