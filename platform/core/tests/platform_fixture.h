// A clean headless window layer per test, with failures of the layer
// turned into test failures, and a small recorder of the messages windows
// get.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/answers.h"
#include "platform/core/headless.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/core/window.h"

namespace pw::testing {

struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM w;
  LPARAM l;
};

// Every window of the recording class appends what it gets here.
std::vector<Seen>& Log();
LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
// Messages of one kind that a window got, in order.
std::vector<Seen> Of(UINT msg, HWND hwnd = nullptr);

class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Registers a class of the given procedure.
  void RegisterProc(const char16_t* name, WNDPROC proc, int windowExtra = 0);
  // A window of that class with no frame, hidden.
  HWND Plain(const char16_t* cls);
  // Registers the recording class under `name` with `style`.
  void RegisterRecording(const char16_t* name, UINT style = 0, HBRUSH background = nullptr);
  HWND Top(int x, int y, int w, int h, DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, const char16_t* cls = u"rec");
  HWND Child(HWND parent, int x, int y, int w, int h, int id = 0, DWORD style = WS_CHILD | WS_VISIBLE,
             const char16_t* cls = u"rec");
  // Takes and dispatches everything that is waiting (with translation).
  void Pump();

  HeadlessBackend* headless_ = nullptr;
  std::vector<std::string> failures_;
};

// The same with the fixed-metric font, so that sizes and positions come
// out the same on every machine.
class FixedFontTest : public PlatformTest {
 protected:
  void SetUp() override;
  void TearDown() override;
};

}  // namespace pw::testing
