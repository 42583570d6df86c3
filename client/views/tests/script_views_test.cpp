// The views under a compiled script: the coordinator made by
// CreateViewCoordinator over the application's view callbacks, and the
// built-in objects SVProductView, SVVersionView and SVLogView dispatched to
// the views and the log panel.
#include <gtest/gtest.h>

#include "client/bridges/tests/bridge_fixture.h"
#include "client/views/tests/views_fixture.h"
#include "client/views/view_coordinator_handle.h"
#include "client/views/view_dispatchers.h"
#include "client/views/view_providers.h"
#include "client/views/drop_requestor.h"
#include "client/views/selection_converter.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_dnd.h"
#include "toolkit/frames/tk_text_panel.h"

namespace {

// The console-made store is built once and shared by the tests of the suite, while the coordinator
// handle and the three dispatchers belong to a single test. SetUp makes just the windows; a test
// has to call Start itself before it uses view() or Top().
class ScriptViewsTest : public bridgetest::BridgeTest {
 protected:
  static void SetUpTestSuite() {
    store_ = new viewtest::Store();
    store_->Make();
  }
  static void TearDownTestSuite() {
    delete store_;
    store_ = nullptr;
  }
  void SetUp() override {
    BridgeTest::SetUp();
    // This resets the system state and points CILBASE, HOME and KIVRASTO_ROOT at the suite's
    // store, so it has to follow the base set-up, whose values for these would otherwise stand.
    store_->UseHere();
    MakeWindows();
  }
  void TearDown() override {
    if (app != nullptr) {
      // The holders were given the addresses of this fixture's dispatchers. They are emptied
      // first, so that no script call can reach a dispatcher while the views behind it are being
      // taken down.
      app->GetProductViewHolder().SetProvider(nullptr);
      app->GetVersionViewHolder().SetProvider(nullptr);
      app->GetLogViewHolder().SetProvider(nullptr);
    }
    // This also runs for tests that never attached the log.
    log.Detach();
    if (handle != nullptr) {
      int failed = 0;
      handle->Stop(failed);
    }
    // The coordinator was built on the callback set in app and on the windows, so it goes before
    // the base class tears down.
    handle.reset();
    BridgeTest::TearDown();
  }
  // Loads the script, binds the windows and starts the views as the
  // client's start-up does; the log object is attached only when asked.
  void Start(std::string_view script, bool attach_log = true) {
    ASSERT_TRUE(Load(script)) << errors;
    BindAll();
    // From here a script call finds a dispatcher, but one with no view behind it yet. The views
    // come with the Attach calls below, once the coordinator has started.
    app->GetProductViewHolder().SetProvider(&products);
    app->GetVersionViewHolder().SetProvider(&versions);
    app->GetLogViewHolder().SetProvider(&log);
    handle = CreateViewCoordinator(&app->set, product_window, product_canvas, version_window, version_canvas, 0);
    ASSERT_NE(handle, nullptr);
    app->version.SetVersionView(handle->GetVersionViewInterface());
    int failed = 0;
    ASSERT_EQ(handle->Start(failed), 0);
    EXPECT_EQ(failed, 0);
    products.Attach(handle.get(), handle->GetProductViewInterface());
    versions.Attach(handle->GetVersionViewInterface());
    if (attach_log) {
      ASSERT_EQ(log.Attach(log_window, log_canvas), 0);
    }
  }
  // This goes through handle without a check, so it is usable only after Start has succeeded.
  ProductViewController& view() { return *handle->coordinator().product_view(); }
  // Looks at the top-level list alone, not at children, and compares the product slot rather than
  // the item's name. The result is null when no such product stands at the top.
  TreeItem* Top(const std::string& product) {
    for (TreeItem* item = view().root(); item != nullptr; item = item->next())
      if (item->GetText(SLOT_PRODUCT) == product) return item;
    return nullptr;
  }

  static viewtest::Store* store_;
  std::unique_ptr<ViewCoordinatorHandle> handle;
  ProductViewDispatcher products;
  VersionViewDispatcher versions;
  LogViewDispatcher log;
};

viewtest::Store* ScriptViewsTest::store_ = nullptr;

TEST_F(ScriptViewsTest, TheScriptHearsTheSelectionAndAsksTheViews) {
  Start(R"(
class ProductView
{
  void SelectionChanged()
  {
    SVProductList products;
    products = SVProductView.GetSelectedProducts();
    StdOut("selected " + Str(products.Len()) + " expand " + Str(SVProductView.IsCmdExpandOK()));
  }
}
void ShowAll() { SVProductView.DisplayAttributeFiles(1); }
void HideAgain() { SVProductView.DisplayAttributeFiles(0); }
void Shown()
{
  SVProduct shown;
  shown = SVVersionView.GetDisplayedProduct();
  StdOut("shown null " + Str(shown.IsNull()));
}
)");
  // Nothing has been selected since the start, so the version view has no product and the script
  // gets a null SVProduct.
  Call("Shown");
  EXPECT_EQ(Output(), "shown null 1\n") << "no product shown yet";
  Output().clear();
  view().DeselectAll();
  // Setting the state bit tells nobody. NotifySelection is what runs the script's SelectionChanged
  // and makes the version view show s, which is why the second call of Shown prints 0.
  Top("s")->state |= ITEM_SELECTED;
  view().NotifySelection();
  EXPECT_EQ(Output(), "selected 1 expand 1\n");
  Output().clear();
  Call("Shown");
  EXPECT_EQ(Output(), "shown null 0\n");
  // The argument 1 empties the hidden pattern, and 0 sets it to *.oaf, which would hide a document
  // such as x.oaf of product p.
  Call("ShowAll");
  EXPECT_EQ(view().HiddenPattern(), "");
  Call("HideAgain");
  EXPECT_EQ(view().HiddenPattern(), "*.oaf");
}

TEST_F(ScriptViewsTest, WithoutAFootMessageFunctionMatchingShowsInTheFooter) {
  Start("void StartUp() {}");
  // Of the store's products p, c, q, s and m, just s begins with the typed letter, hence the one
  // match in the footer.
  view().KeyPressed('s');
  EXPECT_EQ(Footer(product_window, 0), "Matching: s*  1 found");
  EXPECT_EQ(Footer(version_window, 1), "s") << "the product now shown, without VersionView.ProductChanged";
}

TEST_F(ScriptViewsTest, LogLinesBeforeTheAttachAreLostAndTheCallSucceeds) {
  Start(R"(
void Early() { SVLogView.LogMess("early"); }
void Late() { SVLogView.LogMess("late"); StdOut("logged"); }
)",
        false);
  // Call gives 1 for a call that succeeded, whereas Attach gives 0 for success. The early line is
  // not kept for later: the panel is still empty after the attach.
  EXPECT_EQ(Call("Early"), 1);
  ASSERT_EQ(log.Attach(log_window, log_canvas), 0);
  EXPECT_EQ(log.panel().line_count(), 0);
  EXPECT_EQ(Call("Late"), 1);
  EXPECT_EQ(log.panel().line_count(), 1);
  EXPECT_EQ(log.panel().lines().back().text, "late");
  log.BeginBusy();
  log.BeginBusy();
  log.EndBusy();
  EXPECT_NE(headless_->CursorShown(), pw::IDC_WAIT) << "one end puts the normal cursor back";
}

TEST_F(ScriptViewsTest, ViewMembersFailUntilTheViewsAreAttached) {
  // Start is left out on purpose of the case: the script is loaded and the provider set, but
  // nothing is attached. The handle stays null, so TearDown has no coordinator to stop.
  ASSERT_TRUE(Load(R"(
void Early() { SVProductView.DeSelectAll(); }
)")) << errors;
  app->GetProductViewHolder().SetProvider(&products);
  // The failing call may report on stderr. The text is caught and dropped, since the test judges
  // the result 0 alone.
  testing::internal::CaptureStderr();
  int found = 0;
  EXPECT_EQ(app->CallFunction("Early", found), 0);
  testing::internal::GetCapturedStderr();
}

TEST_F(ScriptViewsTest, ADoubleClickedDocumentReachesTheScriptAsAnSVDocument) {
  Start(R"(
class ProductView
{
  void DocumentAction(SVDocument document) { StdOut("action " + document.GetDocumentName()); }
}
)");
  TreeItem* p = Top("p");
  // The documents become children of p only when the item is filled, so p->children() must not be
  // used before this.
  ASSERT_EQ(view().Fill(p), 1);
  // No mouse input is made here. The call enters at the coordinator, and the test covers the way
  // from there to the script, where the tree item arrives as an SVDocument.
  handle->coordinator().DocumentAction(p->children());
  EXPECT_EQ(Output(), "action a1.txt\n");
}

}  // namespace

namespace {

// Stands between the toolkit and a view's converter and requestor, and
// writes into the script's output when the drag and the drop end, so that
// the order of everything can be read in one place.
class EndsInOutput final : public DndSelectionOwner, public DndDropReceiver {
 public:
  // Both pointers are borrowed. The objects belong to the view side and have to outlive the time
  // this one is registered on the window.
  EndsInOutput(DndSelectionOwner* owner, DndDropReceiver* receiver) : owner_(owner), receiver_(receiver) {}
  void ListTargets(int item, std::vector<std::string>* targets) override { owner_->ListTargets(item, targets); }
  int Convert(int item, std::string_view selection, std::string_view target, DndValue* value) override {
    // Conversions to other targets pass through unlogged, so the expected texts depend on the
    // DELETE request alone.
    if (target == "DELETE") exec_test::Output() += "convert DELETE\n";
    return owner_->Convert(item, selection, target, value);
  }
  void DragEnded() override {
    // The line is written before the call is passed on, so whatever the real owner prints while
    // ending the drag comes after it.
    exec_test::Output() += "drag ended\n";
    owner_->DragEnded();
  }
  void DragPhase(int phase, int x, int y, pw::DWORD keys) override { receiver_->DragPhase(phase, x, y, keys); }
  int AcceptsDropAt(int x, int y) override { return receiver_->AcceptsDropAt(x, y); }
  int ChooseTarget(const std::vector<std::string>& offered, std::vector<std::string>* chosen) override {
    return receiver_->ChooseTarget(offered, chosen);
  }
  int Receive(int count, int x, int y, std::string_view selection, std::string_view target, const unsigned char* data,
              size_t length, int format) override {
    return receiver_->Receive(count, x, y, selection, target, data, length, format);
  }
  void DropDone() override {
    exec_test::Output() += "drop done\n";
    receiver_->DropDone();
  }
  int DropInside(int x, int y) override { return receiver_->DropInside(x, y); }

 private:
  DndSelectionOwner* owner_;
  DndDropReceiver* receiver_;
};

// The three validators accept whatever they are given and print nothing. A missing Drop line in
// the output therefore means that the views did not call the script, not that the script refused.
constexpr const char* kDragScript = R"(
class ProductView
{
  int ValidateDrag() { return 1; }
  int ValidateDropOnProduct(int data, SVProduct product) { return 1; }
  int ValidateDropOnDocument(int data, SVDocument document) { return 1; }
  void DropDocumentOnProduct(SVDocument document, SVProduct product)
  {
    StdOut("DropDocumentOnProduct " + document.GetDocumentName() + " " + product.GetProductName());
  }
  void DropDocumentOnDocument(SVDocument document, SVDocument target)
  {
    StdOut("DropDocumentOnDocument " + document.GetDocumentName() + " " + target.GetDocumentName());
  }
}
)";

// Each test starts with p opened, a1.txt selected and an EndsInOutput in place of the product
// canvas's selection owner and drop receiver. A test then needs one DragOnto and a comparison of
// the output.
class ScriptDragTest : public ScriptViewsTest {
 protected:
  void SetUp() override {
    ScriptViewsTest::SetUp();
    tk_SetEventsEnabled(true);
    Start(kDragScript);
    // The version window beside the product window, out of the way.
    pw::SetWindowPos(version_window->window(), nullptr, 0, 440, 0, 0, pw::SWP_NOSIZE | pw::SWP_NOZORDER);
    p = Top("p");
    ASSERT_EQ(view().Fill(p), 1);
    // The filled children need their places before Screen can turn their boxes into mouse
    // positions.
    view().Relayout(nullptr);
    a1 = Child("a1.txt");
    ASSERT_NE(a1, nullptr);
    view().DeselectAll();
    a1->state |= ITEM_SELECTED;
    view().Repaint(0, 0, 0, 0);
    ViewCoordinator& c = handle->coordinator();
    // The present owner has to be read before the next statement replaces it; afterwards the
    // lookup would give the wrapper itself.
    ends = std::make_unique<EndsInOutput>(dnd_SelectionOwner(product_canvas->window()),
                                          static_cast<DndDropReceiver*>(c.product_requestor()));
    dnd_SetSelectionOwner(product_canvas->window(), ends.get());
    dnd_ReleaseDropTarget(product_canvas->window());
    ASSERT_EQ(dnd_RegisterDropTarget(product_canvas->window(), ends.get()), 0);
    // Whatever the start and the selection printed is dropped, so the tests can compare the whole
    // output.
    Output().clear();
  }
  void TearDown() override {
    if (handle != nullptr) {
      ViewCoordinator& c = handle->coordinator();
      // The view's own converter and requestor go back while the handle still lives. The base
      // TearDown frees the handle, and the wrapper dies with the fixture, so neither may stay
      // registered wrongly in between.
      dnd_SetSelectionOwner(product_canvas->window(), static_cast<DndSelectionOwner*>(c.product_converter()));
      dnd_ReleaseDropTarget(product_canvas->window());
      dnd_RegisterDropTarget(product_canvas->window(), static_cast<DndDropReceiver*>(c.product_requestor()));
    }
    ScriptViewsTest::TearDown();
  }
  TreeItem* Child(const std::string& name) {
    for (TreeItem* child = p->children(); child != nullptr; child = child->next())
      if (child->GetName() == name) return child;
    return nullptr;
  }
  // Gives the middle of the item's box in screen coordinates at the present scroll position: a box
  // from 10 to 110 across gives 60 in the window, which ClientToScreen then shifts.
  pw::POINT Screen(TreeItem* item) {
    const Rect box = item->WindowOuter(view().scroll());
    pw::POINT at{(box.left + box.right) / 2, (box.top + box.bottom) / 2};
    pw::ClientToScreen(product_canvas->window(), &at);
    return at;
  }
  // A press on the document held still for the drag to start, a move onto
  // the target and a release there (with Control held when asked).
  void DragOnto(TreeItem* target, bool control) {
    namespace in = pw::input;
    // Both points are taken before the loop runs and are copied into the steps, so a scroll during
    // the drag would not be followed.
    const pw::POINT from = Screen(a1);
    const pw::POINT to = Screen(target);
    // Each delay counts from the step before. Without Control the press comes at 10 ms, the moves
    // at 510 and 540, the release at 570 and the quit at 770; with Control the release is at 590
    // and the quit at 810.
    headless_->QueueStep(10, [=] { in::Press(in::kLeft, from.x, from.y); });
    // Five hold ticks are 250 ms.
    headless_->QueueStep(500, [=] { in::MoveMouse(to.x + 2, to.y); });
    // The pointer first stopped two pixels to the right, so this is a real move onto the point of
    // release.
    headless_->QueueStep(30, [=] { in::MoveMouse(to.x, to.y); });
    if (control) headless_->QueueStep(20, [] { in::KeyDown(pw::VK_CONTROL); });
    headless_->QueueStep(30, [=] { in::Release(in::kLeft, to.x, to.y); });
    // Control goes up after the button, so it is still down when the drop is decided.
    if (control) headless_->QueueStep(20, [] { in::KeyUp(pw::VK_CONTROL); });
    headless_->QueueStep(200, [] { pw::PostQuitMessage(0); });
    pw::MSG m;
    // GetMessageW gives 0 for the quit message and -1 for an error, and both end the loop.
    while (pw::GetMessageW(&m, nullptr, 0, 0) > 0) {
      pw::TranslateMessage(&m);
      pw::DispatchMessageW(&m);
    }
  }

  TreeItem* p = nullptr;
  TreeItem* a1 = nullptr;
  std::unique_ptr<EndsInOutput> ends;
};

TEST_F(ScriptDragTest, AHeldPressDragsADocumentOntoAProductAndTheDropIsDoneOnceAfterTheDrag) {
  DragOnto(p, false);
  EXPECT_EQ(Output(),
            "DropDocumentOnProduct a1.txt p\n"
            "convert DELETE\n"  // a move: nothing is deleted, the conversion fails
            "drag ended\n"
            "drop done\n");
  // Told the drag ended once (its two callbacks each refresh the display).
  EXPECT_EQ(app->refreshes, 2);
  // The drag has to leave nothing behind: none is running, the coordinator is not held and typing
  // in the view may match names again.
  EXPECT_FALSE(dnd_DragRunning());
  EXPECT_EQ(handle->coordinator().IsNotHeld(), 1);
  EXPECT_EQ(handle->coordinator().KeyboardMatchingAllowed(), 1);
  EXPECT_TRUE(p->Has(ITEM_SELECTED)) << "the target is the selection after the drop";
}

TEST_F(ScriptDragTest, WithControlTheDropCopies) {
  DragOnto(p, true);
  // The script function is the same as for a move. The difference is that no DELETE conversion is
  // asked for.
  EXPECT_EQ(Output(),
            "DropDocumentOnProduct a1.txt p\n"
            "drag ended\n"
            "drop done\n");
}

TEST_F(ScriptDragTest, ADocumentDroppedOnItselfDoesNothing) {
  DragOnto(a1, false);
  // The validator would accept this drop, yet DropDocumentOnDocument is not called. The drag still
  // runs its full course as a move, with the DELETE request and both ends.
  EXPECT_EQ(Output(), "convert DELETE\ndrag ended\ndrop done\n");
  EXPECT_TRUE(a1->Has(ITEM_SELECTED));
}

}  // namespace
