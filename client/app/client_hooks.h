// The two process-wide hooks the client installs for the shared code: the
// query observer, which shows a running query in an abort dialog and its
// hits in the product window's footer, and the program launcher behind the
// script built-ins ForkApp, SmartOpen and the merge program start.
//
// Both are members of the application and are installed by its start-up;
// until their windows (or host) are known they do nothing, and the
// application takes them out again before it goes.
#pragma once

#include <string_view>
#include <vector>

#include "objects/model/query_observer.h"
#include "script/host/program_launcher.h"

class CanvasView;
class FrameWindow;
class ScriptApplication;

class QueryProgressReporter final : public QueryObserver {
 public:
  void SetWindows(FrameWindow* product_window, CanvasView* product_canvas) {
    window_ = product_window;
    canvas_ = product_canvas;
  }
  // The modeless abort dialog with the announcement and the kind.
  void Begin(std::string_view text, std::string_view kind) override;
  void End() override;
  // The hit count as the footer's left text; the right text stays.
  void Step(int hits) override;
  // Non-zero once the user pressed Cancel; dispatches pending messages.
  int IsCancelled() override;

 private:
  FrameWindow* window_ = nullptr;
  CanvasView* canvas_ = nullptr;
};

class ClientProgramLauncher final : public ProgramLauncher {
 public:
  void Attach(ScriptApplication* application) { application_ = application; }
  // Splits the command into arguments and starts it without waiting.
  void ForkApp(std::string_view command) override;
  void ForkArgs(const std::vector<std::string>& argv) override;
  // Opens the document with its program; what started (or why nothing
  // did) becomes the product window's left footer text.
  void SmartOpen(std::string_view path) override;

 private:
  ScriptApplication* application_ = nullptr;
};
