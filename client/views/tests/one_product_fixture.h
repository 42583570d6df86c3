// A store of one product, written directly as the console program lays it
// out, with the documents chapter0.txt to chapter<n-1>.txt in its version
// 1.0, on the headless window layer with the fixed test font: one main
// window holds a product canvas and a version canvas, and a coordinator is
// built on them and started.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>

#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/tool_run.h"
#include "client/model/tests/model_fixture.h"
#include "client/views/product_view.h"
#include "client/views/view_coordinator.h"
#include "platform/base/font_provider.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/startup/tests/tk_fixture.h"

namespace viewtest {

class OneProductTest : public tktest::ToolkitTest {
 protected:
  OneProductTest(std::string product, int documents) : product_(std::move(product)), documents_(documents) {}

  void SetUp() override {
    pw::SetFontProvider(pw::MakeFixedFontProvider());
    ToolkitTest::SetUp();
    // The product list names the directory, the product file lies in
    // r<name> below it.
    const std::string crlf = "\r\n";
    std::string text = modeltest::CilHeader() + crlf + "+main--1.0" + crlf;
    for (int d = 0; d < documents_; ++d) text += "$chapter" + std::to_string(d) + ".txt;1--" + crlf;
    product_file_ = tree_.Write("r" + product_ + "/cil.cil", text);
    tree_.Write("cilbase.cil", modeltest::CilHeader() + crlf + "%" + product_ + " " + tree_.Root() + " 1.0 " + crlf);
    sys_ResetForTests();
    modeltest::ForgetLocations();
    env_Set("CILBASE", tree_.Path("cilbase.cil"));
    env_Set("HOME", tree_.Root());
    window_ = tk_CreateMainFrame(Rect{0, 0, 799, 599}, WString("Product window label"), 1, 0);
    ASSERT_NE(window_, nullptr);
    window_->Show(1);
    CanvasView* products = tk_CreateCanvas(window_, 45, 0, -1);
    CanvasView* versions = tk_CreateCanvas(window_, 45, 1, -1);
    coordinator_ = std::make_unique<ViewCoordinator>();
    ASSERT_EQ(coordinator_->Build(nullptr, window_, products, window_, versions, 8), 0);
    ASSERT_EQ(coordinator_->Start(), 0);
  }
  void TearDown() override {
    coordinator_.reset();
    tk_DestroyFrame(window_);
    sys_ResetForTests();
    modeltest::ForgetLocations();
    ToolkitTest::TearDown();
    pw::SetFontProvider(pw::MakeFreeTypeFontProvider());
  }
  ProductViewController& products() { return *coordinator_->product_view(); }

  std::string product_;
  int documents_;
  std::string product_file_;
  tooltest::TempTree tree_;
  FrameWindow* window_ = nullptr;
  std::unique_ptr<ViewCoordinator> coordinator_;
};

}  // namespace viewtest
