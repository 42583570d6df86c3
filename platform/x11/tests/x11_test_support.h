// What the X tests share: their working files, the pictures kept for a
// person and reading them back, running tools, reading a program's log line
// by line, and what a window manager says about a window.
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/proc/sys_process.h"
#include "platform/base/backend.h"
#include "platform/core/gdi.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"

namespace x11test {

namespace fs = std::filesystem;
inline constexpr int kWaitMs = 10000;

// Working files of this run (runs on other servers may go on at the same
// time); the pictures are copied for a person to the build tree.
inline fs::path WorkDir() {
  fs::path dir = fs::temp_directory_path() / ("pw-x11-test-" + std::to_string(sys_ProcessId()));
  fs::create_directories(dir);
  return dir;
}

inline void KeepForAPerson(const fs::path& picture) {
  fs::path dir = fs::path(KV_BINARY_DIR) / "platform" / "x11-snapshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  fs::copy_file(picture, dir / picture.filename(), fs::copy_options::overwrite_existing, ec);
}

inline bool ReadPng(const std::string& path, pw::Surface* out) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_BGRA;
  std::vector<std::uint32_t> pixels(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return false;
  out->width = static_cast<int>(image.width);
  out->height = static_cast<int>(image.height);
  for (auto& p : pixels) p &= 0xFFFFFF;
  out->pixels = std::move(pixels);
  return true;
}

// Runs this process's message loop until done() holds; false when it
// still does not after `ms`.
template <class Done>
bool PumpUntil(Done done, int ms = kWaitMs) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    pw::MSG m;
    while (pw::PeekMessageW(&m, nullptr, 0, 0, pw::PM_REMOVE)) pw::DispatchMessageW(&m);
    if (done()) return true;
    if (std::chrono::steady_clock::now() >= until) return false;
    pw::WaitForInput(pw::Now() + 20);
  }
}

// A window's WM_PAINT: its client area in one colour.
inline void PaintClient(pw::HWND hwnd, pw::COLORREF colour) {
  pw::PAINTSTRUCT ps;
  pw::HDC dc = pw::BeginPaint(hwnd, &ps);
  pw::RECT r;
  pw::GetClientRect(hwnd, &r);
  pw::HBRUSH b = pw::CreateSolidBrush(colour);
  pw::FillRect(dc, &r, b);
  pw::DeleteObject(b);
  pw::EndPaint(hwnd, &ps);
}

inline std::string ReadAll(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// xdotool's "mousemove --sync X Y" waits for the pointer to leave where it
// stood, which a pointer at X,Y already never does: the wait ended only on
// xdotool's own give-up, 15 s later. Such a move is made without that
// wait, after a pause past the double-click time (500 ms), so that a press
// that follows is one of its own, not the second of a click made there.
inline std::vector<std::string> WithoutIdleSync(std::vector<std::string> argv) {
  if (argv.size() < 5 || argv[0] != "xdotool" || argv[1] != "mousemove" || argv[2] != "--sync") return argv;
  int status = -1;
  std::string where;
  if (sys_RunProgram({"xdotool", "getmouselocation"}, status, &where) == 0 && status == 0 &&
      where.rfind("x:" + argv[3] + " y:" + argv[4] + " ", 0) == 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    argv.erase(argv.begin() + 2);
  }
  return argv;
}

// A tool's exit status. xdotool is asked again when the server turned its
// connection away for a moment (pw's own tools wait for it themselves).
inline int RunTool(const std::vector<std::string>& given, std::string* printed = nullptr) {
  const std::vector<std::string> argv = WithoutIdleSync(given);
  int status = -1;
  std::string output;
  for (int attempt = 0; attempt < 20; ++attempt) {
    output.clear();
    if (sys_RunProgram(argv, status, &output) != 0) return -1;
    if (status == 0 || output.find("Can't open display") == std::string::npos) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (printed != nullptr) *printed = output;
  return status;
}

// Waits (kWaitMs at most) until the log holds a line starting with
// `prefix` after the first `*taken` lines; moves *taken past it.
inline bool WaitForLine(const fs::path& log, size_t* taken, const std::string& prefix, std::string* line = nullptr) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < until) {
    std::istringstream in(ReadAll(log));
    std::string l;
    size_t n = 0;
    while (std::getline(in, l)) {
      if (n++ < *taken) continue;
      if (l.rfind(prefix, 0) == 0) {
        *taken = n;
        if (line != nullptr) *line = l;
        return true;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// A pw tool running on the server: started with "--log <work>/<name>.log"
// after its arguments, ready once it reported "ready <x-window> <x> <y>".
class RunningTool {
 public:
  ::testing::AssertionResult Start(std::vector<std::string> argv, const std::string& name) {
    log_ = WorkDir() / (name + ".log");
    taken_ = 0;
    // A log left by an earlier run under this name must not pass for this
    // one's before the tool has opened it afresh.
    std::error_code ec;
    fs::remove(log_, ec);
    argv.push_back("--log");
    argv.push_back(log_.string());
    if (sys_StartProgram(argv, pid_) != 0) return ::testing::AssertionFailure() << name << " did not start";
    std::string ready;
    if (!WaitForLine("ready ", &ready))
      return ::testing::AssertionFailure() << name << " did not show its window within 10 s:\n" << Log();
    std::istringstream in(ready);
    std::string word;
    in >> word >> wid_ >> x_ >> y_;
    return ::testing::AssertionSuccess();
  }
  void Stop() {
    if (pid_ > 0) sys_StopProgram(pid_);
    pid_ = 0;
  }
  // Waits (kWaitMs at most) for the tool to end by itself: its status, or -1.
  int WaitForEnd() {
    int status = -1;
    if (pid_ <= 0 || sys_WaitProgramFor(pid_, kWaitMs, status) != 0) return -1;
    pid_ = 0;
    return status;
  }
  bool WaitForLine(const std::string& prefix, std::string* line = nullptr) {
    return x11test::WaitForLine(log_, &taken_, prefix, line);
  }
  std::string Log() const { return ReadAll(log_); }
  // A screen point by its offset from the client area's origin.
  int X(int dx) const { return x_ + dx; }
  int Y(int dy) const { return y_ + dy; }
  const std::string& Wid() const { return wid_; }
  pid_t Pid() const { return pid_; }

 private:
  fs::path log_;
  pid_t pid_ = 0;
  size_t taken_ = 0;
  std::string wid_;
  int x_ = 0;
  int y_ = 0;
};

// A rectangle on the screen, right and bottom outside it.
struct Box {
  int left = 0, top = 0, right = 0, bottom = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Box& b) {
  return out << b.left << "," << b.top << " - " << b.right << "," << b.bottom;
}

// Where the X window is on the screen (xwininfo: xdotool's geometry counts
// a manager's frame twice).
inline bool XWindowBox(const std::string& wid, Box* out) {
  std::string printed;
  if (RunTool({"xwininfo", "-id", wid}, &printed) != 0) return false;
  auto value = [&](const std::string& label, int* v) {
    auto at = printed.find(label);
    return at != std::string::npos && std::sscanf(printed.c_str() + at + label.size(), "%d", v) == 1;
  };
  int x = 0, y = 0, w = 0, h = 0;
  if (!value("Absolute upper-left X:", &x) || !value("Absolute upper-left Y:", &y) || !value("Width:", &w) ||
      !value("Height:", &h))
    return false;
  *out = Box{x, y, x + w, y + h};
  return true;
}

// The sides of the window manager's frame around the X window
// (_NET_FRAME_EXTENTS: left, right, top, bottom), as a box of thicknesses.
inline bool FrameSides(const std::string& wid, Box* out) {
  std::string printed;
  if (RunTool({"xprop", "-id", wid, "_NET_FRAME_EXTENTS"}, &printed) != 0) return false;
  auto at = printed.find(" = ");
  if (at == std::string::npos) return false;
  int l = 0, r = 0, t = 0, b = 0;
  if (std::sscanf(printed.c_str() + at, " = %d, %d, %d, %d", &l, &r, &t, &b) != 4) return false;
  *out = Box{l, t, r, b};
  return true;
}

// Rows of the picture inside `band` that are mostly the layer's caption
// colour (active or inactive): each would be a row of a caption the layer
// drew itself.
inline int CaptionRows(const pw::Surface& s, const Box& band) {
  int rows = 0;
  for (int y = std::max(band.top, 0); y < std::min(band.bottom, s.height); ++y) {
    int caption = 0, all = 0;
    for (int x = std::max(band.left, 0); x < std::min(band.right, s.width); ++x) {
      std::uint32_t p = s.At(x, y);
      caption += p == 0x000080 || p == 0x808080;
      ++all;
    }
    rows += all > 0 && caption * 2 > all;
  }
  return rows;
}

// A reference picture kept in reference/ beside the test file that names
// itself (__FILE__, which the build gives relative to the build tree).
inline fs::path ReferencePicture(const char* test_file, const std::string& name) {
  fs::path file(test_file);
  if (file.is_relative()) file = fs::path(KV_BINARY_DIR) / file;
  return file.parent_path() / "reference" / name;
}

// Compares the part `box` of a screen picture with a reference picture.
// The same renderer draws the same pixels, so only a few may differ (font
// rendering of another FreeType): at most 2 pixels, or 1 in 500, by more
// than 40 in a colour channel. With KV_UPDATE_REFERENCES set, the part is
// written as the new reference instead (to be looked at before it is kept).
inline ::testing::AssertionResult MatchesReference(const pw::Surface& screen, const Box& box,
                                                   const fs::path& reference) {
  int w = box.right - box.left, h = box.bottom - box.top;
  if (w <= 0 || h <= 0 || box.left < 0 || box.top < 0 || box.right > screen.width || box.bottom > screen.height)
    return ::testing::AssertionFailure() << "the part " << box << " is not on the screen";
  if (std::getenv("KV_UPDATE_REFERENCES") != nullptr) {
    std::vector<std::uint32_t> part;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) part.push_back(screen.At(x, y) | 0xFF000000u);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);
    image.format = PNG_FORMAT_BGRA;
    if (!png_image_write_to_file(&image, reference.c_str(), 0, part.data(), 0, nullptr))
      return ::testing::AssertionFailure() << "cannot write " << reference;
    return ::testing::AssertionSuccess();
  }
  pw::Surface want;
  if (!ReadPng(reference.string(), &want)) return ::testing::AssertionFailure() << "cannot read " << reference;
  if (want.width != w || want.height != h)
    return ::testing::AssertionFailure() << reference.filename() << " is " << want.width << "x" << want.height
                                         << ", the part of the screen " << w << "x" << h;
  int differ = 0;
  std::string first;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint32_t a = want.At(x, y), b = screen.At(box.left + x, box.top + y);
      int most = 0;
      for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)));
      if (most > 40 && differ++ == 0) first = std::to_string(x) + "," + std::to_string(y);
    }
  }
  if (differ > std::max(2, w * h / 500))
    return ::testing::AssertionFailure() << differ << " pixels of " << w * h << " differ from "
                                         << reference.filename() << ", the first at " << first;
  return ::testing::AssertionSuccess();
}

}  // namespace x11test
