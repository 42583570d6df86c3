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
#include "toolkit/frames/tk_text_panel.h"

namespace {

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
    store_->UseHere();
    MakeWindows();
  }
  void TearDown() override {
    if (app != nullptr) {
      app->GetProductViewHolder().SetProvider(nullptr);
      app->GetVersionViewHolder().SetProvider(nullptr);
      app->GetLogViewHolder().SetProvider(nullptr);
    }
    log.Detach();
    if (handle != nullptr) {
      int failed = 0;
      handle->Stop(failed);
    }
    handle.reset();
    BridgeTest::TearDown();
  }
  // Loads the script, binds the windows and starts the views as the
  // client's start-up does; the log object is attached only when asked.
  void Start(std::string_view script, bool attach_log = true) {
    ASSERT_TRUE(Load(script)) << errors;
    BindAll();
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
  ProductViewController& view() { return *handle->coordinator().product_view(); }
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
  Call("Shown");
  EXPECT_EQ(Output(), "shown null 1\n") << "no product shown yet";
  Output().clear();
  view().DeselectAll();
  Top("s")->state |= ITEM_SELECTED;
  view().NotifySelection();
  EXPECT_EQ(Output(), "selected 1 expand 1\n");
  Output().clear();
  Call("Shown");
  EXPECT_EQ(Output(), "shown null 0\n");
  Call("ShowAll");
  EXPECT_EQ(view().HiddenPattern(), "");
  Call("HideAgain");
  EXPECT_EQ(view().HiddenPattern(), "*.oaf");
}

TEST_F(ScriptViewsTest, WithoutAFootMessageFunctionMatchingShowsInTheFooter) {
  Start("void StartUp() {}");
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
  ASSERT_TRUE(Load(R"(
void Early() { SVProductView.DeSelectAll(); }
)")) << errors;
  app->GetProductViewHolder().SetProvider(&products);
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
  ASSERT_EQ(view().Fill(p), 1);
  handle->coordinator().DocumentAction(p->children());
  EXPECT_EQ(Output(), "action a1.txt\n");
}

}  // namespace
