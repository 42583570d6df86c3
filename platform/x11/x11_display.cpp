#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <string>

#include "base/sys/sys_env.h"
#include "base/sys/sys_time.h"

namespace pw::x11 {

_XDisplay* OpenDisplay() {
  std::string name;
  // With no display named there is nothing to wait for.
  if (sys_GetEnvironment("DISPLAY", name) != 1 || name.empty()) return nullptr;
  std::int64_t until = sys_MonotonicMs() + 1000;
  for (;;) {
    if (Display* dpy = XOpenDisplay(nullptr)) return dpy;
    if (sys_MonotonicMs() >= until) return nullptr;
    sys_SleepMs(20);
  }
}

std::string CannotOpenDisplay() {
  std::string name;
  if (sys_GetEnvironment("DISPLAY", name) != 1 || name.empty()) return "cannot open display: DISPLAY is not set";
  return "cannot open display \"" + name + "\"";
}

}  // namespace pw::x11
