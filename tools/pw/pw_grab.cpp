// pw_grab FILE: writes what the X screen shows (the root window) as a PNG.
#include "platform/x11/x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>

#include "platform/core/paint.h"

// Copies the root window's pixels into a Surface in memory and lets go of the X connection before
// encoding the file; exits with 2 on wrong usage, 1 on a failure it detects.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pw_grab FILE\n");
    return 2;
  }
  Display* dpy = pw::x11::OpenDisplay();
  if (dpy == nullptr) {
    std::fprintf(stderr, "pw_grab: %s\n", pw::x11::CannotOpenDisplay().c_str());
    return 1;
  }
  Window root = DefaultRootWindow(dpy);
  XWindowAttributes a;
  XGetWindowAttributes(dpy, root, &a);
  XImage* image = XGetImage(dpy, root, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height), AllPlanes,
                            ZPixmap);
  if (image == nullptr) {
    std::fprintf(stderr, "pw_grab: cannot read the screen\n");
    XCloseDisplay(dpy);
    return 1;
  }
  pw::Surface s;
  s.Resize(a.width, a.height);
  for (int y = 0; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      // Rows are packed without padding: at width 1920, x=5, y=2 lands at index 3845. The cast
      // widens the product before it can overflow int, and the mask keeps the low 24 bits.
      s.pixels[static_cast<size_t>(y) * a.width + x] = static_cast<std::uint32_t>(XGetPixel(image, x, y)) & 0xFFFFFF;
    }
  }
  // The surface holds its own copy by now, so the image can go.
  XDestroyImage(image);
  XCloseDisplay(dpy);
  if (pw::WritePng(s, argv[1]) != 0) {
    std::fprintf(stderr, "pw_grab: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
