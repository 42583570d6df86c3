// The standard controls as they show on a real X server, each compared with
// a reference picture kept beside this test (reference/): check marks in
// check boxes, the radio dot, scroll-bar arrows and engraved disabled text,
// so that a control that stops drawing a part fails here.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/controls/controls.h"
#include "platform/core/headless.h"
#include "platform/core/message.h"
#include "platform/core/paint.h"
#include "platform/controls/scrollbar.h"
#include "platform/core/window.h"
#include "platform/x11/x11_backend.h"
#include "x11_test_support.h"

namespace {

using namespace x11test;
using namespace pw;

// Shows a set of standard controls in one window on an X server, photographs the screen with an
// outside tool and compares each control's rectangle with its stored picture. The order matters:
// the window has to be reported as shown, its painting finished and the pictures given time to
// reach the server before the grab, or the comparison would see a half-drawn screen.
fs::path Reference(const std::string& name) { return ReferencePicture(__FILE__, name); }

TEST(ControlsOnScreenTest, EachControlMatchesItsReference) {
  InstallStandardControls();
  std::string error;
  auto backend = x11::X11Backend::Open(&error);
  ASSERT_NE(backend, nullptr) << error;
  // Ownership moves to InstallBackend, so this plain pointer is kept for asking Shows later; it is
  // good only while that backend stays installed.
  x11::X11Backend* x = backend.get();
  InstallBackend(std::move(backend));
  HWND top = CreateWindowExW(0, u"static", u"", WS_POPUP | WS_BORDER, 40, 420, 330, 190, nullptr, nullptr, nullptr,
                             nullptr);
  auto make = [&](const char16_t* cls, const char16_t* text, DWORD style, int x0, int y0, int w, int h) {
    return CreateWindowExW(0, cls, text, WS_CHILD | WS_VISIBLE | style, x0, y0, w, h, top, nullptr, nullptr, nullptr);
  };
  struct Shown {
    const char* name;
    HWND window;
  };
  HWND checked = make(u"button", u"Checked", BS_AUTOCHECKBOX, 10, 10, 110, 20);
  SendMessageW(checked, BM_SETCHECK, BST_CHECKED, 0);
  HWND greyed = make(u"button", u"Greyed", BS_AUTOCHECKBOX, 10, 40, 110, 20);
  SendMessageW(greyed, BM_SETCHECK, BST_CHECKED, 0);
  EnableWindow(greyed, FALSE);
  // BS_RADIOBUTTON does not check itself, so the dot is set by message, like the check marks
  // above.
  HWND radio = make(u"button", u"Radio", BS_RADIOBUTTON, 10, 70, 110, 20);
  SendMessageW(radio, BM_SETCHECK, BST_CHECKED, 0);
  HWND off = make(u"button", u"Off", BS_PUSHBUTTON, 10, 100, 80, 24);
  EnableWindow(off, FALSE);
  HWND label = make(u"static", u"Engraved", SS_LEFT, 10, 140, 100, 20);
  EnableWindow(label, FALSE);
  HWND list = make(u"listbox", u"", WS_BORDER | WS_VSCROLL | WS_HSCROLL, 150, 10, 160, 110);
  for (const char16_t* row : {u"one", u"two", u"three", u"four", u"five", u"six", u"seven", u"eight", u"nine"})
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  // Gives the horizontal bar a range of its own, as the short rows would not need one.
  SetScrollRange(list, SB_HORZ, 0, 100, TRUE);
  ShowWindow(top, SW_SHOWNOACTIVATE);
  // The server shows a window in its own time, so messages are pumped until it does, for five
  // seconds at most.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!x->Shows(top) && std::chrono::steady_clock::now() < until) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    WaitForInput(Now() + 20);
  }
  ASSERT_TRUE(x->Shows(top));
  // Paints what is still pending before the last messages are handled.
  UpdateWindow(top);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  WaitForInput(Now() + 50);  // lets the last pictures reach the server

  fs::path screen = WorkDir() / "controls.png";
  ASSERT_EQ(RunTool({PW_GRAB, screen.string()}), 0);
  KeepForAPerson(screen);
  pw::Surface s;
  ASSERT_TRUE(ReadPng(screen.string(), &s));
  const Shown shown[] = {{"check-box-checked.png", checked}, {"check-box-disabled.png", greyed},
                         {"radio-checked.png", radio},       {"push-button-disabled.png", off},
                         {"static-disabled.png", label},     {"list-scroll-bars.png", list}};
  // The grab covers the screen, so window rectangles in screen coordinates serve directly as boxes
  // in the picture. A mismatch does not stop the loop, and the other controls are still compared.
  for (const Shown& c : shown) {
    RECT r;
    GetWindowRect(c.window, &r);
    EXPECT_TRUE(MatchesReference(s, Box{r.left, r.top, r.right, r.bottom}, Reference(c.name))) << c.name;
  }
  // The window goes while the backend that shows it is still installed.
  DestroyWindow(top);
  UseHeadless();
}

}  // namespace
