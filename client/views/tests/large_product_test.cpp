// A product of 20,000 documents in the product view: opening it, painting
// it, scrolling through it and refreshing it measure each name once.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/tool_run.h"
#include "client/items/item_columns.h"
#include "client/items/item_tree.h"
#include "client/model/tests/model_fixture.h"
#include "client/views/tests/one_product_fixture.h"
#include "client/views/product_view.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_script.h"
#include "platform/base/font_provider.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_graphics.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/windows/tk_init.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/window.h"

namespace {

constexpr int kDocuments = 20000;

class LargeProductTest : public viewtest::OneProductTest {
 protected:
  LargeProductTest() : OneProductTest("huge", kDocuments) {}
  // Opens the product as a double click on it does; answers its documents.
  int Open(TreeItem* product) {
    const Rect box = product->WindowOuter(products().scroll());
    products().DoubleClick((box.left + box.right) / 2, (box.top + box.bottom) / 2);
    int documents = 0;
    for (TreeItem* item = product->children(); item != nullptr; item = item->next())
      documents += item->IsKind(KIND_DOCUMENT) != 0 ? 1 : 0;
    return documents;
  }
};

TEST_F(LargeProductTest, OpeningPaintingScrollingAndRefreshingMeasureEachNameOnce) {
  TreeItem* huge = products().root();
  ASSERT_NE(huge, nullptr);
  ASSERT_EQ(huge->GetText(SLOT_PRODUCT), "huge");
  const std::uint64_t before = products().painter().Measurements();
  ASSERT_EQ(Open(huge), kDocuments);
  // A user pages through it, the window is painted again, the view is laid
  // out again and refreshed with nothing changed.
  for (int page = 0; page < 5; ++page) products().ScrollBy(products().window_width() / 2, 0);
  products().Repaint(0, 0, 0, 0);
  products().Layout();
  EXPECT_EQ(products().Refresh(), 0);
  // Every name is measured once ("chapter17.txt;1" for its box and again
  // when painted centred), and a few fixed texts besides.
  const std::uint64_t measured = products().painter().Measurements() - before;
  EXPECT_GE(measured, static_cast<std::uint64_t>(kDocuments));
  EXPECT_LE(measured, static_cast<std::uint64_t>(kDocuments) + 16);
}

// The view paints a run of documents from the columns its layout indexed
// that meet the damaged rectangle; what it paints must be what a walk of
// every item paints, wherever the view was scrolled, and a product
// collapsed and opened again must not be painted through the index of its
// freed documents.
TEST_F(LargeProductTest, PaintingFromTheColumnIndexPaintsWhatTheFullWalkPaints) {
  TreeItem* huge = products().root();
  ASSERT_NE(huge, nullptr);
  ASSERT_EQ(Open(huge), kDocuments);
  CanvasView* canvas = products().canvas();
  const int width = products().window_width();
  const int height = products().window_height();
  const Rect all{0, 0, width - 1, height - 1};
  auto pixels = [&] {
    std::vector<pw::COLORREF> seen;
    tk_SetClipRect(canvas, all.left, all.top, all.right, all.bottom);
    pw::HDC dc = tk_BeginDrawing(canvas);
    for (int y = 0; y < height; y += 2)
      for (int x = 0; x < width; x += 2) seen.push_back(pw::GetPixel(dc, x, y));
    return seen;
  };
  auto compare = [&](const char* what) {
    const std::vector<pw::COLORREF> indexed = pixels();
    itemtree_PaintRect(products().root(), products().scroll(), canvas, all);
    EXPECT_EQ(indexed, pixels()) << what;
  };
  EXPECT_NE(products().columns().Find(huge->children()), nullptr) << "the opened product's run is indexed";
  compare("opened");
  // Scrolled by a window or more, both ways, then damaged rectangles of
  // every shape painted again over the old picture: each is painted from
  // the columns that meet it.
  const std::pair<int, int> moves[] = {{width, 0}, {5 * width, 7}, {-2 * width, -7}, {123 * width, 0}};
  struct Damage {
    int x, y, width, height;
  };
  const Damage damages[] = {{width / 2 - 40, 30, 80, 90}, {0, 0, 3, height}, {width - 50, 0, 50, height},
                            {width / 3, 60, width / 3, 40}, {1, 1, width - 2, 5}};
  for (auto [dx, dy] : moves) {
    products().ScrollBy(dx, dy);
    compare(("scrolled by " + std::to_string(dx) + ", " + std::to_string(dy)).c_str());
    for (const Damage& damage : damages) {
      tk_SetClipRect(canvas, all.left, all.top, all.right, all.bottom);
      tk_SetFillColor(canvas, 5);
      tk_DrawRectangle(canvas, damage.x, damage.y, damage.x + damage.width - 1, damage.y + damage.height - 1, 2);
      products().Repaint(damage.x, damage.y, damage.width, damage.height);
    }
    compare("damaged rectangles painted again");
  }
  // Collapsed and opened again: the index of the freed documents is not
  // used; after the new layout it is the new documents'.
  products().ScrollBy(-static_cast<int>(products().scroll().x), 0);
  products().Collapse(huge);
  products().Repaint(0, 0, 0, 0);
  EXPECT_EQ(products().columns().Find(huge), nullptr);
  products().Relayout(huge);
  compare("collapsed");
  ASSERT_EQ(products().Expand(huge), 1);
  products().Repaint(0, 0, 0, 0);
  products().Relayout(huge);
  ASSERT_NE(products().columns().Find(huge->children()), nullptr);
  products().ScrollBy(40 * width, 0);
  compare("opened again and scrolled");
  products().Repaint(width / 4, 0, 20, height);
  compare("opened again, a strip painted");
}

// Type-to-find over 20,000 documents: one key selects every document it
// matches and paints the window once, not once per match (which took many
// seconds a key); Enter ends the search with nothing selected.
TEST_F(LargeProductTest, OneKeyOfTypeToFindMatchesEveryDocumentAndPaintsOnce) {
  TreeItem* huge = products().root();
  ASSERT_NE(huge, nullptr);
  ASSERT_EQ(Open(huge), kDocuments);
  timespec start{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &start);
  products().KeyPressed('c');
  timespec end{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &end);
  const double seconds =
      static_cast<double>(end.tv_sec - start.tv_sec) + static_cast<double>(end.tv_nsec - start.tv_nsec) / 1e9;
  EXPECT_EQ(products().CountSelected(KIND_DOCUMENT), kDocuments);
  // Tens of milliseconds here; a paint for each match takes seconds.
  EXPECT_LT(seconds, 2.0);
  products().KeyPressed(13);
  EXPECT_EQ(products().CountSelected(KIND_DOCUMENT), 0);
}

// A refresh after the product changed on disk reads it again and selects
// again what was selected: every document, found by name without a walk of
// the list for each.
TEST_F(LargeProductTest, ARefreshKeepsEveryDocumentOfALargeSelectionSelected) {
  TreeItem* huge = products().root();
  ASSERT_NE(huge, nullptr);
  ASSERT_EQ(Open(huge), kDocuments);
  for (TreeItem* item = huge->children(); item != nullptr; item = item->next()) item->state |= ITEM_SELECTED;
  // Written again under a new name and moved over: a new file to the stamp.
  const std::string fresh = tree_.Write("rhuge/cil.new", tree_.Read("rhuge/cil.cil"));
  ASSERT_EQ(std::rename(fresh.c_str(), product_file_.c_str()), 0);
  ASSERT_EQ(products().Refresh(), 1);
  int selected = 0;
  for (TreeItem* item = huge->children(); item != nullptr; item = item->next()) selected += item->Has(ITEM_SELECTED);
  EXPECT_EQ(selected, kDocuments);
}

}  // namespace

namespace {

// The wheel in a message loop, as the window layer hands it to the view:
// a product's documents extend to the right, and a sideways wheel or Shift
// with the upright wheel brings them into sight.
TEST_F(LargeProductTest, TheSidewaysWheelAndShiftWithTheWheelScrollToTheRight) {
  TreeItem* huge = products().root();
  ASSERT_NE(huge, nullptr);
  ASSERT_EQ(Open(huge), kDocuments);
  CanvasView* canvas = products().canvas();
  ASSERT_NE(canvas, nullptr);
  tk_SetEventsEnabled(true);
  pw::POINT at{100, 100};
  pw::ClientToScreen(canvas->window(), &at);
  const int step = products().step_x() * static_cast<int>(tk_WheelScrollLines());
  auto run = [&](std::function<void()> input) {
    headless_->QueueStep(10, std::move(input));
    headless_->QueueStep(10, [] { pw::PostQuitMessage(0); });
    pw::MSG m;
    while (pw::GetMessageW(&m, nullptr, 0, 0) > 0) {
      pw::TranslateMessage(&m);
      pw::DispatchMessageW(&m);
    }
  };
  // The canvases' first paints take the focus; the wheel goes where the
  // focus is, the product view.
  run([] {});
  pw::SetFocus(canvas->window());
  const float start = products().scroll().x;
  run([&] { pw::input::HWheel(120, at.x, at.y); });
  EXPECT_EQ(products().scroll().x - start, step) << "one notch of the sideways wheel to the right";
  run([&] {
    pw::input::KeyDown(pw::VK_SHIFT);
    pw::input::Wheel(-120, at.x, at.y);
    pw::input::KeyUp(pw::VK_SHIFT);
  });
  EXPECT_EQ(products().scroll().x - start, 2 * step) << "Shift and the wheel towards the user: to the right";
  run([&] { pw::input::HWheel(-120, at.x, at.y); });
  EXPECT_EQ(products().scroll().x - start, step) << "back to the left";
  run([&] { pw::input::HWheel(-240, at.x, at.y); });
  EXPECT_EQ(products().scroll().x, 0.0f) << "the wheel stops at the start";
  EXPECT_EQ(products().scroll().y, 0.0f) << "nothing scrolled up or down";
}

}  // namespace
