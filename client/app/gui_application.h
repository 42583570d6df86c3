// GuiApplication: the graphical client's script host. The script engine
// asks it, through the virtual operations of ScriptApplication, for the user
// interface of the three windows, the providers of the SV classes and of the
// built-in view objects, and for the reactions to the built-ins
// GlobalRefresh, GlobalEnableIcons, RefreshFromDisk and SaveWindowLayout.
//
// Life of the application (ClientProgram drives it):
//   constructed (nothing attached, no window) -> options parsed
//   (AfterOptionsParsed: paned style, client mode, font size) -> Initialize
//   (the SV provider installed) -> scripts loaded -> StartUp: session,
//   settings, the product, version and log windows, the window services
//   bound, the hooks installed, StartUpInterface, the view coordinator and
//   its views, MarkStarted, StartUp and UserStartUp -> the toolkit's loop,
//   in which command events run script callbacks (RunCallback) -> ShutDown:
//   the script's ShutDown, the views and windows taken down, the session
//   ended -> Cleanup -> destroyed, which takes its hooks out again.
//
// A quit (call status 3) from StartUpInterface, StartUp or UserStartUp ends
// the start-up early with success: the loop still runs, and ShutDown after
// it. A failing start-up (-1) runs neither; the caller frees what was built.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "client/app/client_hooks.h"
#include "client/app/window_layout.h"
#include "client/bridges/sv_provider.h"
#include "client/bridges/view_callbacks.h"
#include "client/bridges/window_services.h"
#include "client/views/view_coordinator_handle.h"
#include "client/views/view_dispatchers.h"
#include "script/running/script_application.h"

class CanvasView;
class FrameWindow;
struct IconRecord;

// How a start-up step judges the call of a script entry function.
enum class EntryOutcome { kGoOn, kQuit, kFail };
// Status 3 quits; 1 and 2 go on; 0 goes on only when the function does not
// exist (found 0), else it fails.
EntryOutcome gui_JudgeEntry(int status, int found);

class GuiApplication final : public ScriptApplication {
 public:
  explicit GuiApplication(std::unique_ptr<DatabaseTarget> database);
  ~GuiApplication() override;

  // 0 to go on into the message loop; -1 (or the failing step's status)
  // to stop.
  int StartUp();
  int ShutDown();
  // Runs the script callback of a command event: 2 when it asked to quit,
  // else 0. The value stack is as high afterwards as before.
  int RunCallback(int callback_id);
  // Takes down whatever a failed start-up made: the built-in view objects
  // detached, the coordinator with its views deleted, the windows destroyed
  // (ShutDown does the same after the script's ShutDown).
  void TakeDown();

  GuiHost* GetProductViewHost() override { return &product_services_; }
  GuiHost* GetVersionViewHost() override { return &version_services_; }
  GuiHost* GetLogViewHost() override { return &log_services_; }
  void DisplayVersionWindow() override;
  void GlobalRefresh() override;
  void GlobalEnableIcons(int flag) override;
  void RefreshFromDisk() override;
  void SaveWindowLayout() override;
  void ShowProgress(std::string_view text) override;
  SvValueProvider* GetSvProvider() override { return &sv_provider_; }
  ViewProvider* GetProductViewProvider() override { return &product_dispatcher_; }
  ViewProvider* GetVersionViewProvider() override { return &version_dispatcher_; }
  ViewProvider* GetLogViewProvider() override { return &log_dispatcher_; }
  void AfterOptionsParsed() override;

  int PanedStyle() const { return paned_; }
  int ClientMode() const { return client_mode_; }
  int FontSizeOption() const { return font_size_option_; }
  FrameWindow* product_window() const { return product_window_; }
  CanvasView* product_canvas() const { return product_canvas_; }
  FrameWindow* version_window() const { return version_window_; }
  CanvasView* version_canvas() const { return version_canvas_; }
  FrameWindow* log_window() const { return log_window_; }
  CanvasView* log_canvas() const { return log_canvas_; }
  // The three records the start-up read from the layout file.
  const WindowLayout& start_layout(int window) const { return start_layouts_[window]; }
  // The coordinator's handle, none before the start-up made it and after
  // ShutDown.
  ViewCoordinatorHandle* coordinator() const { return coordinator_.get(); }

 private:
  struct IconFree {
    void operator()(IconRecord* record) const;
  };
  using OwnedIcon = std::unique_ptr<IconRecord, IconFree>;

  // Start-up steps in groups, each answering 0 to go on.
  void ApplySettingsBeforeWindows();
  int CreateWindows();
  void BindServicesAndHooks();
  int StartViews();
  // The windows the layout file leaves unplaced go apart from each other;
  // then all three show.
  void PlaceUnsavedWindows();
  void ShowStartWindows();
  void DestroyWindows();
  void DetachViewObjects();
  void DeleteCoordinator();
  // Calls an entry function; the outcome of the table in gui_JudgeEntry.
  EntryOutcome CallEntry(std::string_view name);
  void RemoveHooks();

  FrameWindow* product_window_ = nullptr;  // also the main frame
  CanvasView* product_canvas_ = nullptr;
  FrameWindow* version_window_ = nullptr;  // the product window in the paned style
  CanvasView* version_canvas_ = nullptr;
  FrameWindow* log_window_ = nullptr;
  CanvasView* log_canvas_ = nullptr;
  OwnedIcon version_icon_;
  OwnedIcon log_icon_;

  std::unique_ptr<ViewCoordinatorHandle> coordinator_;
  ViewCallbackSet callback_set_;
  ScriptProductViewCallbacks product_callbacks_;
  ScriptVersionViewCallbacks version_callbacks_;
  // Destroyed in the order log, version, product.
  WindowServices product_services_;
  WindowServices version_services_;
  WindowServices log_services_;
  ProductViewDispatcher product_dispatcher_;
  VersionViewDispatcher version_dispatcher_;
  LogViewDispatcher log_dispatcher_;
  QueryProgressReporter progress_reporter_;
  ClientProgramLauncher launcher_;
  ClientSvProvider sv_provider_;
  bool hooks_installed_ = false;

  int paned_ = 0;
  int client_mode_ = 0;
  int font_size_option_ = 0;
  WindowLayout start_layouts_[3];
};
