// Scrolling the product view by less than a window moves what it shows and
// paints only the uncovered strip: after any run of such scrolls the window
// holds what a full paint at that position holds.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/tool_run.h"
#include "client/items/item_tree.h"
#include "client/model/tests/model_fixture.h"
#include "client/views/tests/one_product_fixture.h"
#include "client/views/product_view.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_script.h"
#include "platform/base/font_provider.h"
#include "platform/core/gdi.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/startup/tests/tk_fixture.h"

namespace {

// A product of a few hundred documents: wider and taller than the window.
class ViewScrollTest : public viewtest::OneProductTest {
 protected:
  ViewScrollTest() : OneProductTest("wide", 300) {}
  void SetUp() override {
    OneProductTest::SetUp();
    if (HasFatalFailure()) return;
    // The size the canvas has once its scroll bars show, as the start of
    // the loop gives it to the view.
    coordinator_->product_view()->ReadWindowSize();
  }

  // Every pixel of the window.
  std::vector<pw::COLORREF> Pixels() {
    CanvasView* canvas = products().canvas();
    const int width = products().window_width();
    const int height = products().window_height();
    tk_SetClipRect(canvas, 0, 0, width - 1, height - 1);
    pw::HDC dc = tk_BeginDrawing(canvas);
    std::vector<pw::COLORREF> seen;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) seen.push_back(pw::GetPixel(dc, x, y));
    return seen;
  }
  // Where the scrolled window first differs from a full paint ("" when
  // nowhere).
  std::string FirstDifference() {
    const std::vector<pw::COLORREF> scrolled = Pixels();
    products().Repaint(0, 0, 0, 0);
    const std::vector<pw::COLORREF> painted = Pixels();
    const int width = products().window_width();
    for (std::size_t i = 0; i < scrolled.size() && i < painted.size(); ++i) {
      if (scrolled[i] != painted[i])
        return "x " + std::to_string(static_cast<int>(i) % width) + ", y " + std::to_string(static_cast<int>(i) / width);
    }
    return "";
  }
};

TEST_F(ViewScrollTest, RunsOfScrollsShorterThanTheWindowShowWhatAFullPaintShows) {
  TreeItem* wide = products().root();
  ASSERT_NE(wide, nullptr);
  const Rect box = wide->WindowOuter(products().scroll());
  products().DoubleClick((box.left + box.right) / 2, (box.top + box.bottom) / 2);
  ASSERT_NE(wide->children(), nullptr);
  ASSERT_GT(products().content_width(), 2 * products().window_width());
  products().Repaint(0, 0, 0, 0);
  // Each run starts from a full paint; its scrolls follow one another as
  // the scroll bars, the wheel and a pan give them, with nothing painted
  // in between.
  const std::vector<std::vector<std::pair<int, int>>> runs = {
      {{32, 0}, {32, 0}, {32, 0}},
      {{0, 32}, {0, 32}},
      {{-32, 0}, {13, 0}, {-7, 0}},
      {{0, -32}, {32, 0}, {0, 5}, {-3, 0}},
      {{5, 6}, {32, 0}},
  };
  for (const auto& run : runs) {
    std::string moves;
    for (auto [dx, dy] : run) {
      products().ScrollBy(dx, dy);
      moves += " (" + std::to_string(dx) + ", " + std::to_string(dy) + ")";
    }
    EXPECT_EQ(FirstDifference(), "") << "after the scrolls" << moves;
  }
}

}  // namespace
