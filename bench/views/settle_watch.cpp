// settle_watch WINDOW QUIET_MS TIMEOUT_MS double-click
// settle_watch WINDOW QUIET_MS TIMEOUT_MS COMMAND [ARGS...]
//
// Times how long a window takes to settle after an input: reads what the
// window shows (its rectangle of the screen), gives the input, then reads
// the picture again and again until it has not changed for QUIET_MS.
// Prints the milliseconds from the input to the last change, and how many
// changes it saw: "settled_ms=<n> changes=<n>". Whatever program owns the
// window, it is measured the same way: from the outside, by what it shows.
//
// "double-click" clicks button 1 twice where the pointer is, through the
// XTEST extension on this program's own connection: press, release, press,
// release, then a round trip. The server hands a faked event to the
// clients as it processes the request, so once the round trip is back both
// clicks have been delivered; the clock starts there. The time to start a
// program that clicks is outside the figure.
//
// Any other COMMAND is run as a child, and the clock starts just before it
// is started: its own start-up is part of the figure.
//
// Exit status: 0 settled, 1 no change within TIMEOUT_MS, 2 bad use or no
// display.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// A hash of the window's visible rectangle, read from the root so that a
// window partly off the screen or under another still reads.
std::size_t Picture(Display* display, Window window) {
  XWindowAttributes attributes;
  if (XGetWindowAttributes(display, window, &attributes) == 0) return 0;
  Window root = DefaultRootWindow(display);
  int x = 0;
  int y = 0;
  Window child;
  XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
  const int screen_width = DisplayWidth(display, DefaultScreen(display));
  const int screen_height = DisplayHeight(display, DefaultScreen(display));
  const int left = x < 0 ? 0 : x;
  const int top = y < 0 ? 0 : y;
  const int right = x + attributes.width > screen_width ? screen_width : x + attributes.width;
  const int bottom = y + attributes.height > screen_height ? screen_height : y + attributes.height;
  if (right <= left || bottom <= top) return 0;
  XImage* image = XGetImage(display, root, left, top, static_cast<unsigned>(right - left),
                            static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const std::size_t bytes = static_cast<std::size_t>(image->bytes_per_line) * static_cast<std::size_t>(image->height);
  // The size counts too: a window that grows has changed.
  std::size_t hash = std::hash<std::string_view>{}(std::string_view(image->data, bytes)) ^
                     (static_cast<std::size_t>(right - left) << 32 | static_cast<std::size_t>(bottom - top));
  XDestroyImage(image);
  return hash;
}

// Both clicks of a double click, delivered once this returns.
bool DoubleClick(Display* display) {
  for (int click = 0; click < 2; ++click) {
    if (XTestFakeButtonEvent(display, 1, True, CurrentTime) == 0) return false;
    if (XTestFakeButtonEvent(display, 1, False, CurrentTime) == 0) return false;
  }
  XSync(display, False);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: settle_watch WINDOW QUIET_MS TIMEOUT_MS double-click|COMMAND [ARGS...]\n");
    return 2;
  }
  const Window window = std::strtoul(argv[1], nullptr, 0);
  const auto quiet = std::chrono::milliseconds(std::atoi(argv[2]));
  const auto timeout = std::chrono::milliseconds(std::atoi(argv[3]));
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr || window == 0) {
    std::fprintf(stderr, "settle_watch: no display or no window\n");
    return 2;
  }
  const bool double_click = std::strcmp(argv[4], "double-click") == 0;
  if (double_click) {
    int event = 0;
    int error = 0;
    int major = 0;
    int minor = 0;
    if (XTestQueryExtension(display, &event, &error, &major, &minor) == 0) {
      std::fprintf(stderr, "settle_watch: the X server has no XTEST extension\n");
      return 2;
    }
  }
  std::size_t last = Picture(display, window);
  Clock::time_point start = Clock::now();
  pid_t command = -1;
  if (double_click) {
    if (!DoubleClick(display)) {
      std::fprintf(stderr, "settle_watch: the clicks could not be sent\n");
      return 2;
    }
    start = Clock::now();
  } else {
    command = fork();
    if (command == 0) {
      execvp(argv[4], argv + 4);
      _exit(127);
    }
  }
  Clock::time_point changed = start;
  int changes = 0;
  bool reaped = command < 0;
  for (;;) {
    const Clock::time_point now = Clock::now();
    if (changes > 0 && now - changed >= quiet) break;
    if (now - start >= timeout) break;
    if (!reaped && waitpid(command, nullptr, WNOHANG) == command) reaped = true;
    const std::size_t picture = Picture(display, window);
    if (picture != last) {
      last = picture;
      changed = Clock::now();
      ++changes;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!reaped) waitpid(command, nullptr, 0);
  XCloseDisplay(display);
  const auto settled = std::chrono::duration_cast<std::chrono::microseconds>(changed - start).count();
  std::printf("settled_ms=%.1f changes=%d\n", static_cast<double>(settled) / 1000.0, changes);
  return changes > 0 ? 0 : 1;
}
