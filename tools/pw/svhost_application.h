// SvHostApplication: a script host over the graphical client's bridges,
// without views: the test tool svhost runs svx scripts in it so that their
// SV values, view callbacks and UI built-ins reach the real providers and
// window services.
//
// Life: constructed around the database binding -> MakeWindows (product
// frame with footer and canvas; version frame with its own canvas, or a
// pane below the product canvas with --paned; log frame) binds the three
// window services -> the script runs (StartUpInterface, MarkStarted,
// StartUp, the message loop, ShutDown) -> Cleanup -> destroyed, which takes
// the windows down.
#pragma once

#include <memory>
#include <string>

#include "client/bridges/sv_provider.h"
#include "client/bridges/view_callbacks.h"
#include "client/bridges/window_services.h"
#include "script/running/script_application.h"
#include "toolkit/windows/tk_events.h"

class FrameWindow;
class ToolkitWindow;

class SvHostApplication final : public ScriptApplication {
 public:
  explicit SvHostApplication(std::unique_ptr<DatabaseTarget> database);
  ~SvHostApplication() override;

  GuiHost* GetProductViewHost() override { return &hosts_[0]; }
  GuiHost* GetVersionViewHost() override { return &hosts_[1]; }
  GuiHost* GetLogViewHost() override { return &hosts_[2]; }
  SvValueProvider* GetSvProvider() override { return &sv_provider_; }
  void DisplayVersionWindow() override;

  // The three windows and their canvases; the services bound to them. 0, or
  // -1 when a window cannot be made.
  int MakeWindows(bool paned);
  WindowServices& Services(int which) { return hosts_[which]; }
  ScriptProductViewCallbacks& ProductCallbacks() { return product_callbacks_; }
  ScriptVersionViewCallbacks& VersionCallbacks() { return version_callbacks_; }
  ViewCallbackSet& Callbacks() { return callback_set_; }
  FrameWindow* ProductWindow() const { return product_window_; }
  FrameWindow* VersionWindow() const { return version_window_; }
  ToolkitWindow* ProductCanvas() const { return product_canvas_; }
  ToolkitWindow* VersionCanvas() const { return version_canvas_; }

  // Runs the callback of a command event: 2 when the script asked to quit,
  // else 0. The value stack is empty afterwards.
  int RunCallback(int id);

 private:
  void TakeWindowsDown();

  WindowServices hosts_[3];
  ClientSvProvider sv_provider_;
  ScriptProductViewCallbacks product_callbacks_;
  ScriptVersionViewCallbacks version_callbacks_;
  ViewCallbackSet callback_set_;
  FrameWindow* product_window_ = nullptr;
  FrameWindow* version_window_ = nullptr;
  FrameWindow* log_window_ = nullptr;
  ToolkitWindow* product_canvas_ = nullptr;
  ToolkitWindow* version_canvas_ = nullptr;
  ToolkitWindow* log_canvas_ = nullptr;
  bool paned_ = false;
};

// The toolkit program of svhost: commands run their script callbacks, the
// close of the product window ends the loop.
class SvHostProgram final : public ToolkitProgram {
 public:
  explicit SvHostProgram(SvHostApplication& app) : app_(app) {}
  int HandleEvent(const ToolkitEvent& event) override;

 private:
  SvHostApplication& app_;
};
