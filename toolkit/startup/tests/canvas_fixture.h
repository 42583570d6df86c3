// A frame with canvases on the headless layer, input fed on virtual time,
// and the toolkit events the program receives.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/frames/tk_frame.h"

namespace tktest {

struct Seen {
  int kind;
  int detail;
  int x;
  int y;
  int value = 0;
};

class EventLog : public ToolkitProgram {
 public:
  int HandleEvent(const ToolkitEvent& e) override {
    events.push_back(Seen{e.kind, e.detail, e.x, e.y, e.value});
    return 0;
  }
  std::vector<int> Details(int kind) const {
    std::vector<int> out;
    for (const Seen& s : events)
      if (s.kind == kind) out.push_back(s.detail);
    return out;
  }
  std::vector<Seen> events;
};

class CanvasTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    tk_SetProgram(&log);
    tk_SetEventsEnabled(true);
    frame = tk_CreateMainFrame(Rect{0, 0, 499, 399}, WString("Main"), 0, 0);
    ASSERT_NE(frame, nullptr);
    frame->Show(1);
  }
  void TearDown() override {
    tk_DestroyFrame(frame);
    tk_SetProgram(nullptr);
    ToolkitTest::TearDown();
  }
  // Runs the steps (each delay ms after the one before) in a message loop
  // that ends 10 ms after the last.
  void Run(std::vector<std::pair<int, std::function<void()>>> steps) {
    for (auto& [delay, step] : steps) headless_->QueueStep(delay, step);
    headless_->QueueStep(10, [] { pw::PostQuitMessage(0); });
    pw::MSG m;
    while (pw::GetMessageW(&m, nullptr, 0, 0) > 0) {
      pw::TranslateMessage(&m);
      pw::DispatchMessageW(&m);
    }
  }
  pw::POINT OnScreen(CanvasView* c, int x, int y) {
    pw::POINT p{x, y};
    pw::ClientToScreen(c->window(), &p);
    return p;
  }

  EventLog log;
  FrameWindow* frame = nullptr;
};

}  // namespace tktest
