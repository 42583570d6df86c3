// The start and the message loop shared by the window layer's demonstration
// tools: --log FILE (else standard output) for their report lines,
// --snapshot FILE to draw on the headless backend and write a picture, and
// otherwise the backend the environment names.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "platform/controls/controls.h"
#include "platform/core/headless.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"
#include "platform/x11/backend_choice.h"
#include "platform/x11/x11_backend.h"

namespace pwtool {

struct ToolWindows {
  std::function<void()> make;                      // makes and shows the windows
  std::function<pw::HWND()> main;                  // gets the ready timer
  std::function<pw::HWND()> pictured;              // what --snapshot writes
  std::function<bool(pw::MSG&)> handled = nullptr;  // a message taken before dispatch
};

// The ready line a test waits for, once the ready timer fires and the X
// server shows the window: "ready <X window> <x> <y>", the screen position
// of `origin`'s client area. False, with nothing to say, before that.
inline bool ReadyLine(pw::HWND hwnd, pw::WPARAM timer, pw::UINT_PTR ready_timer, pw::HWND origin,
                      std::string& line) {
  auto* x = dynamic_cast<pw::x11::X11Backend*>(&pw::GetBackend());
  if (timer != ready_timer || (x != nullptr && !x->Shows(hwnd))) return false;
  pw::KillTimer(hwnd, ready_timer);
  pw::POINT p{0, 0};
  pw::ClientToScreen(origin, &p);
  line = "ready " + std::to_string(x != nullptr ? x->XWindowOf(hwnd) : 0) + " " + std::to_string(p.x) + " " +
         std::to_string(p.y);
  return true;
}

// The tool's exit code: 2 on a usage error, 1 on a failure, else the quit code.
inline int RunTool(int argc, char** argv, const char* name, std::FILE*& log, pw::UINT_PTR ready_timer,
                   const ToolWindows& windows) {
  pw::InstallStandardControls();
  std::string log_path;
  std::string snapshot;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if ((a == "--log" || a == "--snapshot") && i + 1 < argc) {
      (a == "--log" ? log_path : snapshot) = argv[++i];
    } else {
      std::fprintf(stderr, "usage: %s [--log FILE] [--snapshot FILE]\n", name);
      return 2;
    }
  }
  if (!log_path.empty()) {
    log = std::fopen(log_path.c_str(), "w");
    if (log == nullptr) {
      std::fprintf(stderr, "%s: cannot write %s\n", name, log_path.c_str());
      return 1;
    }
  }
  if (!snapshot.empty()) {
    pw::UseHeadless();
    windows.make();
    return pw::Snapshot(windows.pictured(), snapshot) == 0 ? 0 : 1;
  }
  std::string error;
  if (pw::x11::UseBackendFromEnvironment(&error) != 0) {
    std::fprintf(stderr, "%s: %s\n", name, error.c_str());
    return 1;
  }
  windows.make();
  pw::SetTimer(windows.main(), ready_timer, 20, nullptr);
  pw::MSG m;
  int r;
  while ((r = pw::GetMessageW(&m, nullptr, 0, 0)) > 0) {
    if (windows.handled && windows.handled(m)) continue;
    pw::TranslateMessage(&m);
    pw::DispatchMessageW(&m);
  }
  return r == 0 ? static_cast<int>(m.wParam) : 1;
}

}  // namespace pwtool
