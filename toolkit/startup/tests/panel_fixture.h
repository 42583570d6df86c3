// A panel on the test frame, made hidden in SetUp, for tests of the
// controls placed on it; views kept in `views` go before the panel.
#pragma once

#include <memory>
#include <vector>

#include "toolkit/startup/tests/canvas_fixture.h"
#include "toolkit/windows/tk_fonts.h"
#include "toolkit/controls/tk_panel.h"

namespace tktest {

class PanelFixture : public CanvasTest {
 protected:
  void SetUp() override {
    CanvasTest::SetUp();
    tk_CreateToolkitFont(frame->window());
    panel.reset(tk_CreatePanel(frame, WString("Panel"), 100, 60, WString(""), WString(""), 1, nullptr));
    ASSERT_NE(panel, nullptr);
  }
  void TearDown() override {
    views.clear();
    panel.reset();
    CanvasTest::TearDown();
  }
  int Count(int kind, int detail) const {
    int n = 0;
    for (const Seen& s : log.events) n += s.kind == kind && s.detail == detail;
    return n;
  }
  std::unique_ptr<PanelWindow> panel;
  std::vector<std::unique_ptr<ToolkitWindow>> views;
};

}  // namespace tktest
