// Start-up and the reset of the whole toolkit: the one place that knows
// every room, so that none below has to know the ones above it.
#include "toolkit/startup/tk_startup.h"

#include <array>
#include <utility>

#include "base/sys/env/default_root.h"
#include "platform/controls/controls.h"
#include "platform/core/gdi.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "toolkit/controls/tk_bubble.h"
#include "toolkit/controls/tk_canvas_controls.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/frames/tk_menu.h"
#include "toolkit/frames/tk_panes.h"
#include "toolkit/windows/tk_colours.h"
#include "toolkit/windows/tk_debug.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_init.h"
#include "toolkit/windows/tk_state.h"
#include "toolkit/windows/tk_window.h"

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
  // The parts above the loop and the canvases, handed to them first.
  pw::InstallStandardControls();
  tk_SetFrameKeys(tk_TranslateFrameKeys);
  tk_SetCanvasControlHandlers({tk_CanvasControlCommand, tk_CanvasDrawItem});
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

void tk_ResetForTests() {
  ToolkitState& s = tk_State();
  if (s.measuring_dc != nullptr) pw::DeleteDC(s.measuring_dc);
  if (s.palette != nullptr) pw::DeleteObject(s.palette);
  tk_ResetColours();
  tk_ForgetToolkitFont();
  dbg_ForgetDebugWindow();
  tk_ForgetMenus();
  tk_ForgetFrames();
  tk_ForgetCanvases();
  tk_ForgetGraphics();
  tk_ForgetPanes();
  tk_ForgetBubbles();
  s = ToolkitState{};
}
