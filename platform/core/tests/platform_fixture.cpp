/*
 * Gives each test a fresh headless window layer and keeps two records while it runs: the messages
 * that reach RecordingProc, in one log shared by the process, and the failures the layer reports,
 * in the fixture object. SetUp empties the log, installs the reporter and registers the class
 * "rec", which Top and Child use by default. Posted messages wait in the queue until a test calls
 * Pump. TearDown fails the test if a report came in.
 */
#include "platform/core/tests/platform_fixture.h"

#include "platform/base/font_provider.h"

namespace pw::testing {

std::vector<Seen>& Log() {
  static std::vector<Seen> log;
  return log;
}

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  // Stored before the default handling, so messages that DefWindowProcW sends in turn stand after
  // the one that caused them.
  Log().push_back(Seen{hwnd, msg, w, l});
  return DefWindowProcW(hwnd, msg, w, l);
}

std::vector<Seen> Of(UINT msg, HWND hwnd) {
  std::vector<Seen> out;
  for (const Seen& s : Log()) {
    if (s.msg == msg && (hwnd == nullptr || s.hwnd == hwnd)) out.push_back(s);
  }
  return out;
}

void PlatformTest::SetUp() {
  Log().clear();
  headless_ = &UseHeadless();
  headless_->SetFailureReport([this](const std::string& text) { failures_.push_back(text); });
  RegisterRecording(u"rec");
}

void PlatformTest::TearDown() {
  // Judged before the layer is replaced below; the first report alone is printed.
  EXPECT_TRUE(failures_.empty()) << "the window layer reported: " << (failures_.empty() ? "" : failures_.front());
  UseHeadless();  // drops every window of the test
}

void PlatformTest::RegisterProc(const char16_t* name, WNDPROC proc, int windowExtra) {
  WNDCLASSEXW wc;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  wc.cbWndExtra = windowExtra;
  // A fatal assertion in a helper leaves the helper, not the test that called it.
  ASSERT_NE(RegisterClassExW(&wc), 0);
}

HWND PlatformTest::Plain(const char16_t* cls) {
  return CreateWindowExW(0, cls, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
}

void PlatformTest::RegisterRecording(const char16_t* name, UINT style, HBRUSH background) {
  WNDCLASSEXW wc;
  wc.style = style;
  wc.lpfnWndProc = RecordingProc;
  wc.lpszClassName = name;
  wc.hbrBackground = background;
  wc.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(IDC_ARROW));
  ASSERT_NE(RegisterClassExW(&wc), 0);
}

HWND PlatformTest::Top(int x, int y, int w, int h, DWORD style, const char16_t* cls) {
  return CreateWindowExW(0, cls, u"top", style, x, y, w, h, nullptr, nullptr, nullptr, nullptr);
}

HWND PlatformTest::Child(HWND parent, int x, int y, int w, int h, int id, DWORD style, const char16_t* cls) {
  return CreateWindowExW(0, cls, u"child", style, x, y, w, h, parent,
                         reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr, nullptr);
}

void PlatformTest::Pump() {
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    // The quit message is already removed here, and whatever waits behind it stays queued.
    if (m.message == WM_QUIT) break;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
}

void FixedFontTest::SetUp() {
  PlatformTest::SetUp();
  SetFontProvider(MakeFixedFontProvider());
}

void FixedFontTest::TearDown() {
  SetFontProvider(MakeFreeTypeFontProvider());
  PlatformTest::TearDown();
}

}  // namespace pw::testing
