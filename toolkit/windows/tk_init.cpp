/*
 * Runs the splash window and wraps window-layer calls for callers that hold toolkit texts. The
 * splash handle lives in the shared ToolkitState: showing stores it, the title call uses it and
 * closing clears it, so the last two do nothing when no splash exists. Texts are copied into a
 * std::u16string first, because the window calls need a terminating NUL that a view does not
 * promise. The small getters read values from the same state.
 */
#include "toolkit/windows/tk_init.h"

#include <string>

#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_colours.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_text.h"
#include "toolkit/windows/tk_window.h"

void init_ShowSplash(std::string_view title, std::string_view) {
  ToolkitState& s = tk_State();
  // The program delivers no bitmaps: the window keeps its least size.
  dbg_Trace("Init: Cannot load bitmap");
  int width = 0, height = 0;
  std::u16string wide = tk_Widen(title);
  s.splash = pw::CreateWindowExW(0, u"initclass", wide.c_str(), pw::WS_DLGFRAME, 0, 0, 100, 100, nullptr, nullptr,
                                 s.instance, nullptr);
  if (s.splash == nullptr) return;
  // The frame's borders are added around the client size. The left and top edges may come out
  // negative, so the outer size is taken as a difference of edges.
  pw::RECT frame{0, 0, width, height};
  pw::AdjustWindowRectEx(&frame, pw::WS_DLGFRAME, 0, 0);
  int w = frame.right - frame.left;
  int h = frame.bottom - frame.top;
  pw::RECT area;
  if (!pw::SystemParametersInfoW(pw::SPI_GETWORKAREA, 0, &area, 0))
    area = pw::RECT{0, 0, pw::GetSystemMetrics(pw::SM_CXSCREEN), pw::GetSystemMetrics(pw::SM_CYSCREEN)};
  // Half the spare room goes on each side, offset by the work area's own origin: an area from 100
  // to 1100 and a width of 200 give x = 100 + 400 = 500.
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
  // Clearing the handle makes a second close harmless and lets init_SplashWindow answer null.
  s.splash = nullptr;
}

pw::HWND init_SplashWindow() { return tk_State().splash; }

int tk_ModifierBits(int code) {
  // GetKeyState sets the top bit of its short result while the key is down, so a held key reads as
  // negative.
  if (pw::GetKeyState(pw::VK_SHIFT) < 0) code |= TK_SHIFT_BIT;
  if (pw::GetKeyState(pw::VK_CONTROL) < 0) code |= TK_CONTROL_BIT;
  if (pw::GetKeyState(pw::VK_MENU) < 0) code |= TK_ALT_BIT;
  return code;
}

// This build has one system kind: the wide-character one.
int tk_IsWideSystem() { return 1; }

int tk_GetOsKind(int* major_version) {
  // The version is asked for once, on the first call, and kept; a failed query is remembered as 0.
  static int major = [] {
    pw::OSVERSIONINFOW info;
    return pw::GetVersionExW(&info) ? static_cast<int>(info.dwMajorVersion) : 0;
  }();
  if (major_version != nullptr) *major_version = major;
  return 4;
}

int tk_KeyCode(int virtual_key) {
  // The table has 256 entries, so a code outside 0 to 255 answers 0 like a key that is not
  // special.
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
  // The extra unit is room for the terminating NUL that the call writes; the resize below drops it
  // and fits the text to what was really copied.
  std::u16string wide(static_cast<size_t>(length) + 1, u'\0');
  int got = pw::GetWindowTextW(window, wide.data(), length + 1);
  wide.resize(static_cast<size_t>(got));
  out.AssignWide(wide);
  return got;
}

int tk_GetWindowTextLength(pw::HWND window) { return pw::GetWindowTextLengthW(window); }

void tk_MeasureText(pw::HDC dc, const WString& text, int length, pw::SIZE& out) {
  // A negative length measures nothing, and one past the end measures the whole text, since substr
  // stops there.
  std::u16string_view view = text.View().substr(0, static_cast<size_t>(std::max(length, 0)));
  std::u16string wide(view);
  // The size is zeroed first so that the caller has a defined value should the measuring call
  // fail.
  out = pw::SIZE{0, 0};
  pw::GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &out);
}

pw::HWND tk_CreateWindow(const char16_t* class_name, const WString& title, pw::DWORD style, int x, int y, int width,
                         int height, pw::HWND parent, pw::HMENU menu_or_id, pw::HINSTANCE instance, void* parameter) {
  std::u16string wide(title.View());
  return pw::CreateWindowExW(0, class_name, wide.c_str(), style, x, y, width, height, parent, menu_or_id, instance,
                             parameter);
}
