// tkdemo on a real X server: the splash and the debug window show before
// the loop (the screen is kept as a picture for a person), the loop starts
// with event kind 1, and closing the main window is a close event that
// ends the program well.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <sstream>
#include <vector>

#include "tk_x11_support.h"

namespace {

using namespace tkx11;

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  std::uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

bool ReadPng(const fs::path& path, Picture& out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  out.pixels.resize(static_cast<size_t>(image.width) * image.height);
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  return png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr) != 0;
}

struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

Box ParseBox(const std::string& text) {
  Box b;
  char c;
  std::istringstream in(text);
  in >> b.x >> c >> b.y >> c >> b.w >> c >> b.h;
  return b;
}

TEST(TkdemoX11Test, SplashAndDebugWindowShowThenTheLoopRunsUntilClose) {
  fs::path log = WorkDir() / "tkdemo.log";
  pid_t pid = 0;
  ASSERT_EQ(sys_StartProgram({TKDEMO, "--log", log.string(), "--lines", "20", "--hold", "1500"}, pid), 0);
  size_t taken = 0;
  std::string shown;
  ASSERT_TRUE(WaitForLine(log, &taken, "shown ", &shown)) << ReadAll(log);
  std::istringstream words(shown);
  std::string word, splash_text, debug_text, main_window;
  words >> word >> splash_text >> debug_text >> main_window;
  Box splash = ParseBox(splash_text), debug = ParseBox(debug_text);
  ASSERT_GT(debug.w, 0);
  ASSERT_GT(splash.w, 0);
  EXPECT_EQ((std::vector<int>{debug.x, debug.y, debug.w, debug.h}), (std::vector<int>{512, 576, 512, 192}))
      << "the right half of the screen's bottom quarter";

  fs::path screen = KeepScreen("tkdemo-splash-and-debug.png");
  Picture picture;
  ASSERT_TRUE(ReadPng(screen, picture));
  // The list fills the debug window below its caption: white rows with
  // dark text on them.
  int white = 0, dark = 0;
  for (int y = debug.y + 30; y < debug.y + debug.h - 10; ++y)
    for (int x = debug.x + 10; x < debug.x + debug.w - 30; ++x) {
      std::uint32_t p = picture.At(x, y);
      if (p == 0xFFFFFF) ++white;
      if ((p & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && ((p >> 16) & 0xFF) < 0x40) ++dark;
    }
  EXPECT_GT(white, debug.w * 20) << "the debug list's white background";
  EXPECT_GT(dark, 100) << "text of the debug lines";

  ASSERT_TRUE(WaitForLine(log, &taken, "event kind=1 ")) << ReadAll(log);
  ASSERT_TRUE(WaitForLine(log, &taken, "tick 1")) << ReadAll(log);
  CloseAndWait(main_window, log, &taken, pid);
  std::error_code ec;
  fs::remove_all(WorkDir(), ec);
}

}  // namespace
