// pw_xclose WID: asks an X window to close as a window manager would
// (WM_DELETE_WINDOW), where destroying it would give its program no say.
#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pw_xclose WINDOW-ID\n");
    return 2;
  }
  char* end = nullptr;
  unsigned long wid = std::strtoul(argv[1], &end, 0);
  if (end == argv[1] || *end != 0 || wid == 0) {
    std::fprintf(stderr, "pw_xclose: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display* dpy = pw::x11::OpenDisplay();
  if (dpy == nullptr) {
    std::fprintf(stderr, "pw_xclose: %s\n", pw::x11::CannotOpenDisplay().c_str());
    return 1;
  }
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = wid;
  e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = static_cast<long>(XInternAtom(dpy, "WM_DELETE_WINDOW", False));
  e.xclient.data.l[1] = CurrentTime;
  Status sent = XSendEvent(dpy, wid, False, NoEventMask, &e);
  XSync(dpy, False);
  XCloseDisplay(dpy);
  return sent != 0 ? 0 : 1;
}
