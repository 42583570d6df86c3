#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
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

namespace {

// Resolutions outside these bounds come from a server that reports no
// real size (a screen of 0 or 1 mm): they would make text unreadable.
constexpr int kLeastDpi = 48;
constexpr int kMostDpi = 480;
constexpr int kDefaultDpi = 96;

bool Believable(double dpi) { return dpi >= kLeastDpi && dpi <= kMostDpi; }

}  // namespace

int DpiFrom(const char* resource, int pixels, int millimetres) {
  if (resource != nullptr && *resource != '\0') {
    char* end = nullptr;
    const double dpi = std::strtod(resource, &end);
    if (end != resource && Believable(dpi)) return static_cast<int>(std::lround(dpi));
  }
  if (pixels > 0 && millimetres > 0) {
    const double dpi = pixels * 25.4 / millimetres;
    if (Believable(dpi)) return static_cast<int>(std::lround(dpi));
  }
  return kDefaultDpi;
}

int DisplayDpi(_XDisplay* dpy) {
  if (dpy == nullptr) return kDefaultDpi;
  const int screen = DefaultScreen(dpy);
  return DpiFrom(XGetDefault(dpy, "Xft", "dpi"), DisplayHeight(dpy, screen), DisplayHeightMM(dpy, screen));
}

}  // namespace pw::x11
