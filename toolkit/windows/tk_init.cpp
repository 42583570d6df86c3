#include "toolkit/tk_init.h"

#include <array>
#include <string>

#include "base/sys/default_root.h"
#include "platform/gdi.h"
#include "platform/input.h"
#include "platform/message.h"
#include "platform/paint.h"
#include "platform/window.h"
#include "toolkit/tk_colours.h"
#include "toolkit/tk_debug.h"
#include "toolkit/tk_frame.h"
#include "toolkit/tk_state.h"
#include "toolkit/tk_text.h"
#include "toolkit/tk_window.h"

namespace {

// Toolkit key codes by virtual key; 0 for keys that are not special.
constexpr std::array<int, 256> MakeKeyTable() {
  std::array<int, 256> t{};
  constexpr std::pair<int, int> kKeys[] = {
      {3, 3},     {8, 8},     {9, 9},     {12, 298},  {13, 13},   {19, 256},  {27, 27},   {33, 302},
      {34, 296},  {35, 294},  {36, 300},  {37, 297},  {38, 301},  {39, 299},  {40, 295},  {41, 267},
      {42, 268},  {43, 269},  {44, 270},  {45, 293},  {46, 288},  {47, 273},  {106, 286}, {107, 287},
      {108, 288}, {109, 289}, {110, 290}, {111, 291}, {144, 292},
  };
  for (auto [vk, code] : kKeys) t[static_cast<size_t>(vk)] = code;
  for (int vk = 96; vk <= 105; ++vk) t[static_cast<size_t>(vk)] = 48 + vk - 96;    // keypad digits
  for (int vk = 112; vk <= 135; ++vk) t[static_cast<size_t>(vk)] = 303 + vk - 112;  // F1 to F24
  return t;
}
constexpr std::array<int, 256> kKeyTable = MakeKeyTable();

pw::LRESULT SplashProc(pw::HWND hwnd, pw::UINT msg, pw::WPARAM w, pw::LPARAM l) {
  // The program delivers no bitmap resources: the picture is never there.
  if (msg == pw::WM_PAINT) dbg_Trace("Cannot load bitmap");
  return pw::DefWindowProcW(hwnd, msg, w, l);
}

struct ClassSpec {
  const char16_t* name;
  pw::UINT style;
  pw::WNDPROC procedure;
  bool arrow;
  int background;  // a system colour index + 1, or 0 for none
};

void RegisterClasses(pw::HINSTANCE instance) {
  constexpr pw::UINT kRedraw = pw::CS_HREDRAW | pw::CS_VREDRAW;
  constexpr int kFace = pw::COLOR_BTNFACE + 1;
  constexpr int kWindow = pw::COLOR_WINDOW + 1;
  // Panels, canvases, toolbars, tooltips, splitter bars and block dialogs
  // run the default procedure until their own kinds replace it.
  const ClassSpec kClasses[] = {
      {u"PanelClass", kRedraw | pw::CS_DBLCLKS, pw::DefWindowProcW, true, kFace},
      {u"CanvasClass", pw::CS_DBLCLKS | pw::CS_OWNDC, pw::DefWindowProcW, false, kWindow},
      {u"initclass", kRedraw, SplashProc, true, kWindow},
      {u"ToolbarClass", kRedraw, pw::DefWindowProcW, false, kFace},
      {u"TooltipClass", 0, pw::DefWindowProcW, true, kWindow},
      {u"SplitterClass", kRedraw, pw::DefWindowProcW, false, kFace},
      {u"blockclass", kRedraw | pw::CS_DBLCLKS, pw::DefWindowProcW, true, kFace},
      {u"APluginWinClass", 0, pw::DefWindowProcW, true, kWindow},
  };
  for (const ClassSpec& c : kClasses) {
    pw::WNDCLASSEXW wc;
    wc.style = c.style;
    wc.lpfnWndProc = c.procedure;
    wc.hInstance = instance;
    wc.hCursor = c.arrow ? pw::LoadCursorW(nullptr, pw::MAKEINTRESOURCEW(pw::IDC_ARROW)) : nullptr;
    wc.hbrBackground = reinterpret_cast<pw::HBRUSH>(static_cast<std::uintptr_t>(c.background));
    wc.lpszClassName = c.name;
    pw::RegisterClassExW(&wc);
  }
}

}  // namespace

int tk_Initialize(pw::HINSTANCE instance, pw::HINSTANCE previous, const char*, int show_command,
                  std::string_view root_name) {
  ToolkitState& s = tk_State();
  tk_BuildColourIndex();
  tk_TakeSystemColours();
  unsigned lines = 3;
  if (pw::SystemParametersInfoW(pw::SPI_GETWHEELSCROLLLINES, 0, &lines, 0)) s.wheel_lines = lines;
  s.instance = instance;
  s.show_command = show_command;
  tk_CreatePalette();
  if (previous == nullptr) RegisterClasses(instance);
  s.key_codes = kKeyTable;
  env_SetDefaultRoot(root_name, true);
  s.print_message = pw::RegisterWindowMessageW(u"-talvrind-print");
  s.loop_level = 0;
  // The window layer tells the toolkit of every window that dies, so that
  // no object keeps a dead handle or its properties.
  pw::SetPropertyRemovalHook(tk_DetachDyingWindow);
  // No session-end message comes on this system: the signals stand for it.
  tk_WatchEndSignals();
  return 1;
}

void init_ShowSplash(std::string_view title, std::string_view) {
  ToolkitState& s = tk_State();
  // The program delivers no bitmaps: the window keeps its least size.
  dbg_Trace("Init: Cannot load bitmap");
  int width = 0, height = 0;
  std::u16string wide = tk_Widen(title);
  s.splash = pw::CreateWindowExW(0, u"initclass", wide.c_str(), pw::WS_DLGFRAME, 0, 0, 100, 100, nullptr, nullptr,
                                 s.instance, nullptr);
  if (s.splash == nullptr) return;
  pw::RECT frame{0, 0, width, height};
  pw::AdjustWindowRectEx(&frame, pw::WS_DLGFRAME, 0, 0);
  int w = frame.right - frame.left;
  int h = frame.bottom - frame.top;
  pw::RECT area;
  if (!pw::SystemParametersInfoW(pw::SPI_GETWORKAREA, 0, &area, 0))
    area = pw::RECT{0, 0, pw::GetSystemMetrics(pw::SM_CXSCREEN), pw::GetSystemMetrics(pw::SM_CYSCREEN)};
  pw::MoveWindow(s.splash, area.left + (area.right - area.left - w) / 2, area.top + (area.bottom - area.top - h) / 2,
                 w, h, pw::TRUE);
  pw::ShowWindow(s.splash, pw::SW_SHOWNORMAL);
  pw::UpdateWindow(s.splash);
}

void init_SetSplashTitle(std::string_view text) {
  ToolkitState& s = tk_State();
  if (s.splash == nullptr) return;
  std::u16string wide = tk_Widen(text);
  pw::SetWindowTextW(s.splash, wide.c_str());
}

void init_CloseSplash() {
  ToolkitState& s = tk_State();
  if (s.splash == nullptr) return;
  pw::ShowWindow(s.splash, pw::SW_HIDE);
  pw::DestroyWindow(s.splash);
  s.splash = nullptr;
}

pw::HWND init_SplashWindow() { return tk_State().splash; }

int tk_ModifierBits(int code) {
  if (pw::GetKeyState(pw::VK_SHIFT) < 0) code |= 0x400;
  if (pw::GetKeyState(pw::VK_CONTROL) < 0) code |= 0x800;
  if (pw::GetKeyState(pw::VK_MENU) < 0) code |= 0x1000;
  return code;
}

// This build has one system kind: the wide-character one.
int tk_IsWideSystem() { return 1; }

int tk_GetOsKind(int* major_version) {
  static int major = [] {
    pw::OSVERSIONINFOW info;
    return pw::GetVersionExW(&info) ? static_cast<int>(info.dwMajorVersion) : 0;
  }();
  if (major_version != nullptr) *major_version = major;
  return 4;
}

int tk_KeyCode(int virtual_key) {
  if (virtual_key < 0 || virtual_key > 255) return 0;
  return tk_State().key_codes[static_cast<size_t>(virtual_key)];
}

pw::UINT tk_PrintMessage() { return tk_State().print_message; }
pw::HINSTANCE tk_Instance() { return tk_State().instance; }
int tk_ShowCommand() { return tk_State().show_command; }
void tk_SetShowCommand(int command) { tk_State().show_command = command; }
unsigned tk_WheelScrollLines() { return tk_State().wheel_lines; }

void tk_SetWindowText(pw::HWND window, const WString& text) {
  std::u16string wide(text.View());
  pw::SetWindowTextW(window, wide.c_str());
}

int tk_GetWindowText(pw::HWND window, WString& out) {
  int length = pw::GetWindowTextLengthW(window);
  std::u16string wide(static_cast<size_t>(length) + 1, u'\0');
  int got = pw::GetWindowTextW(window, wide.data(), length + 1);
  wide.resize(static_cast<size_t>(got));
  out.AssignWide(wide);
  return got;
}

int tk_GetWindowTextLength(pw::HWND window) { return pw::GetWindowTextLengthW(window); }

void tk_MeasureText(pw::HDC dc, const WString& text, int length, pw::SIZE& out) {
  std::u16string_view view = text.View().substr(0, static_cast<size_t>(std::max(length, 0)));
  std::u16string wide(view);
  out = pw::SIZE{0, 0};
  pw::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &out);
}

pw::HWND tk_CreateWindow(const char16_t* class_name, const WString& title, pw::DWORD style, int x, int y, int width,
                         int height, pw::HWND parent, pw::HMENU menu_or_id, pw::HINSTANCE instance, void* parameter) {
  std::u16string wide(title.View());
  return pw::CreateWindowExW(0, class_name, wide.c_str(), style, x, y, width, height, parent, menu_or_id, instance,
                             parameter);
}
