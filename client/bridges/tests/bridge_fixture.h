// A script application over the bridges on a fresh headless toolkit: three
// window services bound to real frames (product frame with footer and
// canvas; version frame of its own or, paned, a pane of the product frame;
// log frame), the client's SV provider and the view callbacks. Scripts are
// compiled from text; StdOut collects what they print.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "client/bridges/sv_provider.h"
#include "client/bridges/view_callbacks.h"
#include "client/bridges/window_services.h"
#include "objects/dispatch/object_values.h"
#include "script/builtins/ui_builtins.h"
#include "script/console/tests/exec_test_support.h"
#include "script/syntax/compile_script.h"
#include "script/running/script_application.h"
#include "script/values/value_factory.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/frames/tk_panes.h"
#include "toolkit/startup/tests/tk_fixture.h"

namespace bridgetest {

// The application hands out its own members as hosts, provider and callbacks, so these pointers
// are valid only while it lives. The order of the hosts array is fixed by the getters: 0 product,
// 1 version, 2 log.
class BridgeApplication final : public ScriptApplication {
 public:
  // The members are already constructed when this body runs, so their addresses can be given to
  // the callback set here.
  BridgeApplication() : ScriptApplication(nullptr) {
    product.SetApplication(this);
    version.SetApplication(this);
    set.Attach(this, &product, &version);
  }
  // The global provider is cleared only if it is still this one. When Load replaces an
  // application, the new one is built before the old one is destroyed, and the old one must not
  // remove a provider that is no longer its own. The leading :: is needed because the member
  // GetSvProvider hides the global function.
  ~BridgeApplication() override {
    if (::GetSvProvider() == &provider) SetSvProvider(nullptr);
  }
  GuiHost* GetProductViewHost() override { return &hosts[0]; }
  GuiHost* GetVersionViewHost() override { return &hosts[1]; }
  GuiHost* GetLogViewHost() override { return &hosts[2]; }
  SvValueProvider* GetSvProvider() override { return &provider; }
  // Nothing is reread; a test looks at the counter to see how often a refresh was asked for.
  void RefreshFromDisk() override { ++refreshes; }

  WindowServices hosts[3];
  ClientSvProvider provider;
  ScriptProductViewCallbacks product;
  ScriptVersionViewCallbacks version;
  ViewCallbackSet set;
  int refreshes = 0;
};

class BridgeTest : public tktest::ToolkitTest {
 protected:
  // The toolkit comes up first, and the registry is emptied before the makers are registered,
  // since a reset after that would drop them.
  void SetUp() override {
    ToolkitTest::SetUp();
    BuiltinRegistry_ResetForTests();
    SetGeneralBuiltinMaker("StdOut", [] { return std::unique_ptr<Symbol>(new exec_test::TestStdOut()); });
    SetGeneralBuiltinMaker("Str", [] { return std::unique_ptr<Symbol>(new exec_test::TestStr()); });
    SetGeneralBuiltinMaker("Quit", [] { return std::unique_ptr<Symbol>(new exec_test::TestQuit()); });
    InstallUiBuiltins();
    InstallObjectModelValues();
    InstallScriptInterpreter();
    // The collected output is shared by the tests of the process, so text from an earlier test
    // would otherwise show up in this one.
    exec_test::Output().clear();
  }
  // The order matters: the hosts let go of their frames before these are destroyed, the program
  // goes before the application it was compiled for, and the toolkit is taken down last. A test
  // that never called Load has no application, hence the check.
  void TearDown() override {
    if (app != nullptr) {
      app->Cleanup();
      for (WindowServices& host : app->hosts) host.Unbind();
    }
    TakeWindowsDown();
    program_.reset();
    app.reset();
    SetScriptRuntimeFactory(nullptr);
    BuiltinRegistry_ResetForTests();
    ToolkitTest::TearDown();
  }

  // A failed ASSERT leaves only this method, so a test that calls it runs on unless it checks for
  // failures itself.
  void MakeWindows(bool paned = false) {
    product_window = tk_CreateMainFrame(Rect{-1, -1, 600, 400}, WString("Product"), TK_FRAME_FOOTER, 0);
    ASSERT_NE(product_window, nullptr);
    tk_ShowWindow(product_window, 1);
    product_canvas = tk_CreateCanvas(product_window, 45, 0, -1);
    tk_ShowPane(product_canvas, 1);
    if (paned) {
      // Paned, both views share one frame, and the version canvas is split off the product canvas.
      // TakeWindowsDown relies on the two pointers being equal to recognise this case.
      version_window = product_window;
      version_canvas = tk_CreateSplitter(product_canvas, 100, 45);
    } else {
      version_window =
          tk_CreateDocumentWindow(product_window, WString("Version"), 600, 300, TK_FRAME_OWNED | TK_FRAME_FOOTER);
      version_canvas = tk_CreateCanvas(version_window, 45, 0, -1);
    }
    tk_ShowPane(version_canvas, 1);
    log_window = tk_CreateDocumentWindow(product_window, WString("Log"), 600, 300, TK_FRAME_OWNED);
    log_canvas = tk_CreateCanvas(log_window, 0, 0, -1);
    ASSERT_TRUE(product_canvas && version_window && version_canvas && log_window && log_canvas);
  }
  // Load and MakeWindows must both have run, and paned must be the same as in MakeWindows. In
  // paned mode the version host is also given the product host whose frame it shares.
  void BindAll(bool paned = false) {
    app->hosts[0].Bind(product_window, product_canvas, nullptr);
    app->hosts[1].Bind(version_window, version_canvas, paned ? &app->hosts[0] : nullptr);
    app->hosts[2].Bind(log_window, log_canvas, nullptr);
  }
  // The owned windows go before the product frame that owns them, and a shared frame is destroyed
  // once only. Setting the pointers to null lets a test call this itself and TearDown call it
  // again.
  void TakeWindowsDown() {
    if (log_window != nullptr) tk_DestroyFrame(log_window);
    if (version_window != nullptr && version_window != product_window) tk_DestroyFrame(version_window);
    if (product_window != nullptr) tk_DestroyFrame(product_window);
    log_window = version_window = product_window = nullptr;
  }

  // Compiles and initialises the script; started marks the application
  // ready (the view callbacks answer from then on).
  bool Load(std::string_view text, bool started = true) {
    // A second Load replaces the application, so hosts bound before it belong to the old one and
    // BindAll has to be called again.
    app = std::make_unique<BridgeApplication>();
    app->Initialize(0);
    // Stderr is captured only around the compilation, so errors holds compiler messages; a failing
    // InitializeProgram also returns false but adds nothing to it.
    testing::internal::CaptureStderr();
    TextLineSource source(text);
    program_ = CompileScriptLines(*app, source);
    errors = testing::internal::GetCapturedStderr();
    if (program_ == nullptr) return false;
    if (app->GetRuntime().InitializeProgram(*app, *program_) != 1) return false;
    app->EnterApplicationClass();
    if (started) app->MarkStarted();
    return true;
  }
  // A missing function fails the test but does not stop it; the status is returned for the caller
  // to check.
  int Call(std::string_view name) {
    int found = 0;
    int status = app->CallFunction(name, found);
    EXPECT_EQ(found, 1) << name;
    return status;
  }
  // A frame without a footer answers a marker text, so a comparison fails readably instead of
  // following a null pointer.
  static std::string Footer(FrameWindow* frame, int part) {
    return frame->footer() != nullptr ? frame->footer()->text(part).ToLatin1() : "<no footer>";
  }
  std::string& Output() { return exec_test::Output(); }

  std::unique_ptr<BridgeApplication> app;
  std::string errors;
  FrameWindow* product_window = nullptr;
  FrameWindow* version_window = nullptr;
  FrameWindow* log_window = nullptr;
  CanvasView* product_canvas = nullptr;
  CanvasView* version_canvas = nullptr;
  CanvasView* log_canvas = nullptr;

 private:
  // Declared after app, so that it is also destroyed before the application when TearDown has not
  // reset it.
  std::unique_ptr<ProgramNode> program_;
};

}  // namespace bridgetest
