// Frames' tests: a fresh toolkit whose program records every event it
// receives.
#pragma once

#include <vector>

#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_events.h"

namespace tktest {

// Records every event the program receives.
class Recorder : public ToolkitProgram {
 public:
  int HandleEvent(const ToolkitEvent& e) override {
    events.push_back(e.kind * 100000 + e.detail);
    return 0;
  }
  std::vector<int> events;
};

class FrameTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    tk_SetProgram(&recorder);
    tk_SetEventsEnabled(true);
  }
  void TearDown() override {
    tk_SetProgram(nullptr);
    ToolkitTest::TearDown();
  }
  Recorder recorder;
};

}  // namespace tktest
