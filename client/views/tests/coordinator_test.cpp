// The coordinator: the refresh on the toolkit's tick and what stops it,
// the busy state, own sites and the chain of inputs.
#include "client/views/tests/views_fixture.h"
#include "client/views/view_input.h"
#include "toolkit/windows/tk_tick.h"

namespace {

using viewtest::ViewsTest;

// Each pass takes its coordinator down again, so the entry seen belongs to that pass's period
// alone. The limit lies between 29 and 30.
TEST_F(ViewsTest, ARefreshPeriodOfThirtyRegistersTheTickTwentyNineDoesNot) {
  for (const auto& [period, registered] : {std::pair<int, bool>{30, true}, {29, false}, {3600, true}}) {
    StartViews(0, period);
    EXPECT_EQ(coordinator->RefreshEntry() != 0, registered) << period;
    coordinator.reset();
  }
  ViewCoordinator fresh;
  EXPECT_EQ(fresh.RefreshPeriod(), 30) << "the period when none is given";
  EXPECT_EQ(fresh.TestOptions(7), VIEW_OPTION_ICONS | VIEW_OPTION_REFRESH);
}

TEST_F(ViewsTest, HoldBitsOptionFourAndTheBusyCountStopTheTick) {
  StartViews();
  TreeItem* p = Top("p");
  ASSERT_EQ(products().Fill(p), 1);
  // p is looked up at each call, since a refresh may have replaced the item held above.
  auto has_new = [&] {
    for (TreeItem* child = Top("p")->children(); child != nullptr; child = child->next())
      if (child->GetName() == "tick.txt") return true;
    return false;
  };
  // The document is made through the console, so the tree has to learn of it by a refresh. Each
  // stop below is lifted before the next is set, so a missing item has one cause at a time.
  store_->Console({"create", "document", "(p;w)tick.txt"});
  coordinator->SetHold(2);
  coordinator->OnRefreshTick();
  EXPECT_FALSE(has_new()) << "held";
  coordinator->ClearHold(2);
  coordinator->ClearOptions(VIEW_OPTION_REFRESH);
  coordinator->OnRefreshTick();
  EXPECT_FALSE(has_new()) << "option 4 cleared";
  coordinator->SetOptions(VIEW_OPTION_REFRESH);
  coordinator->BeginBusy();
  coordinator->OnRefreshTick();
  EXPECT_FALSE(has_new()) << "busy";
  coordinator->EndBusy();
  // The toolkit's tick runs the refresh once its period has passed.
  headless_->GetVirtualClock().Advance(31 * 1000);
  // The earlier ticks were called directly; this one goes through the entry the coordinator
  // registered.
  tk_PeriodicDispatch();
  EXPECT_TRUE(has_new());
  // The store serves later tests as well, so what this one made in p has to go.
  store_->Console({"delete", "document", "(p;w)tick.txt"});
}

TEST_F(ViewsTest, BusyNestsAndResetEndsIt) {
  StartViews();
  coordinator->BeginBusy();
  EXPECT_EQ(headless_->CursorShown(), pw::IDC_WAIT);
  coordinator->BeginBusy();
  coordinator->EndBusy();
  EXPECT_EQ(coordinator->BusyCount(), 1);
  EXPECT_EQ(headless_->CursorShown(), pw::IDC_WAIT) << "one level still busy";
  // One level is still open here: two begun, one ended. The reset drops whatever is left at once,
  // and the unmatched end after it must not take the count to -1, or the next begin would only
  // bring it back to 0.
  coordinator->ResetBusy();
  EXPECT_EQ(coordinator->BusyCount(), 0);
  EXPECT_NE(headless_->CursorShown(), pw::IDC_WAIT);
  coordinator->EndBusy();
  EXPECT_EQ(coordinator->BusyCount(), 0) << "never below 0";
}

TEST_F(ViewsTest, OwnSiteTable) {
  ViewCoordinator c;
  EXPECT_EQ(c.IsOwnSite(""), 1) << "an empty name, no site set";
  EXPECT_EQ(c.IsOwnSite("here"), 0) << "no site set";
  // Set with a capital and asked without one: the comparison ignores case.
  c.SetSiteName("Here");
  EXPECT_EQ(c.IsOwnSite("here"), 1);
  EXPECT_EQ(c.IsOwnSite("there"), 0);
  EXPECT_EQ(c.IsOwnSite(""), 1);
}

TEST_F(ViewsTest, DropsAndActionsByKind) {
  StartViews();
  TreeItem* p = Top("p");
  ASSERT_EQ(products().Fill(p), 1);
  TreeItem* doc = p->children();
  TreeItem* other = doc->next();
  coordinator->DropInProductView(doc, doc);
  EXPECT_EQ(script->Count("Drop"), 0) << "a document on itself";
  coordinator->DropInProductView(doc, other);
  EXPECT_TRUE(script->Saw("DropDocumentOnDocument " + doc->GetName() + " " + other->GetName()));
  coordinator->DropInProductView(doc, Top("s"));
  EXPECT_EQ(script->Count("DropDocumentOnProduct"), 1);
  coordinator->DocumentAction(Top("s"));
  EXPECT_EQ(script->Count("ProductView.DocumentAction"), 0) << "not a document";
  coordinator->ProductBackgroundMenu(nullptr);
  EXPECT_TRUE(script->Saw("ProductView.BGMenu -"));
  EXPECT_EQ(coordinator->ValidateDropInProductView(nullptr, 1), 0);
  EXPECT_EQ(coordinator->ValidateDropInProductView(doc, 1), 1);
}

TEST_F(ViewsTest, InputsChainInFrontOfTheProgramAndLeaveIt) {
  tktest::EventLog program;
  tk_SetProgram(&program);
  StartViews();
  ProductViewController* view = coordinator->product_view();
  ASSERT_NE(view, nullptr);
  ToolkitProgram* first = tk_GetProgram();
  ASSERT_NE(first, &program);
  ASSERT_NE(first->next(), nullptr);
  // Two inputs stand ahead of the program that was there before the views, and taking the
  // coordinator down must unlink both.
  EXPECT_EQ(first->next()->next(), &program);
  coordinator.reset();
  EXPECT_EQ(tk_GetProgram(), &program) << "the inputs went with the coordinator";
  // program lives on this test's stack, so the toolkit must not keep a pointer to it.
  tk_SetProgram(nullptr);
}

TEST_F(ViewsTest, APanStartsTenPixelsFromThePress) {
  StartViews(40);
  ASSERT_EQ(products().Fill(Top("p")), 1);
  products().Relayout(nullptr);
  ViewInput input(&products(), product_canvas);
  auto event = [&](int code, int x, int y) {
    ToolkitEvent e;
    e.kind = TK_KEY;
    e.detail = code;
    e.x = x;
    e.y = y;
    e.target = product_canvas;
    input.HandleEvent(e);
  };
  products().scroll().x = 100;
  products().scroll().y = 100;
  event(450, 50, 50);
  event(460, 59, 50);
  // The start is x 50, so 59 is still below the limit and 60 reaches it. The view then moves by
  // the full ten, not only by what exceeds the limit: 100 - 10 = 90. Once the pan runs, smaller
  // steps count too: y from 50 to 45 gives 100 + 5 = 105.
  EXPECT_EQ(scroll_Round(products().scroll().x), 100) << "9 pixels";
  event(460, 60, 50);
  EXPECT_EQ(scroll_Round(products().scroll().x), 90) << "10 pixels move the view with the pointer";
  event(460, 60, 45);
  EXPECT_EQ(scroll_Round(products().scroll().y), 105);
  event(463, 60, 45);
  EXPECT_EQ(script->Count("ProductView.BGMenu"), 0) << "a pan opens no menu";
  event(450, 10, 10);
  event(463, 10, 10);
  EXPECT_EQ(script->Count("ProductView.BGMenu"), 1);
}

TEST_F(ViewsTest, ADragStartsOnTheFifthStillTickOnASelectedItem) {
  StartViews();
  const viewtest::DumpLine s = Find("product", "s");
  pw::POINT origin{0, 0};
  pw::ClientToScreen(product_canvas->window(), &origin);
  // Find gives screen coordinates while events carry the canvas's own, so the window's origin is
  // taken off.
  const int x = s.cx() - origin.x;
  const int y = s.cy() - origin.y;
  ViewInput input(&products(), product_canvas);
  auto held = [&](int x_at, int y_at) {
    ToolkitEvent e;
    e.kind = TK_BUTTON_HELD;
    e.detail = TK_LEFT_PRESS;
    e.x = x_at;
    e.y = y_at;
    e.target = product_canvas;
    input.HandleEvent(e);
  };
  script->drag_answer = 1;
  // Each drag that starts runs to its end inside the fifth tick (no button
  // is down here, so it drops at once) and is told ended once.
  for (int i = 0; i < 5; ++i) held(x, y);
  EXPECT_EQ(script->Count("ProductDragEnded"), 0) << "the item is not selected";
  Top("s")->state |= ITEM_SELECTED;
  for (int i = 0; i < 4; ++i) held(x, y);
  // The tick that reports the move counts as the first at the new place: with the three after it
  // that makes four, and the next one starts the drag. Without the restart this tick would already
  // be the fifth.
  held(x + 1, y);
  for (int i = 0; i < 3; ++i) held(x + 1, y);
  EXPECT_EQ(script->Count("ProductDragEnded"), 0) << "a move restarts the count";
  held(x + 1, y);
  EXPECT_EQ(script->Count("ProductDragEnded"), 1);
  EXPECT_FALSE(products().drag().dragging);
  EXPECT_EQ(coordinator->KeyboardMatchingAllowed(), 1);
  EXPECT_EQ(coordinator->IsNotHeld(), 1) << "the refresh runs again after the drag";
  // The script now refuses, so five still ticks start nothing and the count stays at 1 from the
  // drag before.
  script->drag_answer = 0;
  for (int i = 0; i < 5; ++i) held(x, y);
  EXPECT_EQ(script->Count("ProductDragEnded"), 1) << "refused by the script";
}

}  // namespace
