// The toolkit's process-wide state. Everything runs on the one window
// thread; tk_ResetForTests (toolkit/startup) puts a fresh process's state
// back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/core/gdi.h"
#include "platform/base/pw_types.h"

class ToolkitProgram;
class ToolkitWindow;

struct TickEntry {
  int id = 0;
  const ToolkitWindow* window = nullptr;
  std::int64_t period_ms = 0;
  std::int64_t last_ms = 0;
  std::function<void()> callback;
};

struct ToolkitState {
  pw::HINSTANCE instance = nullptr;
  int show_command = 0;
  int loop_level = 0;
  bool events_enabled = false;
  bool session_ended = false;
  ToolkitProgram* program = nullptr;
  unsigned wheel_lines = 3;
  pw::HPALETTE palette = nullptr;
  pw::HBRUSH pattern_brush = nullptr;
  pw::HDC measuring_dc = nullptr;
  // The font left selected in measuring_dc between measures (null: its own).
  pw::HFONT measuring_font = nullptr;
  pw::HWND splash = nullptr;
  int tick_tenths = 0;
  pw::UINT_PTR tick_timer = 0;
  std::vector<TickEntry> tick_entries;
  int next_tick_id = 1;
  pw::UINT print_message = 0;
  pw::HWND current_window = nullptr;  // the window the pointer is over
  std::array<int, 256> key_codes{};
  // Window procedures that control creators install (set at start-up).
  std::array<pw::WNDPROC, 6> procedures{};
};

ToolkitState& tk_State();
// The parts kept in their own files.
void tk_ForgetToolkitFont();
void dbg_ForgetDebugWindow();
