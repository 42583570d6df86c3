// ClientProgram: the graphical client's program object. The toolkit hands it
// every event no window takes; it embeds the application and drives its run.
//
// Run: options, initialisation, the start script, the application's
// start-up, the toolkit's message loop, ShutDown and the clean-up. A command
// event runs the script callback of its id; a close of the main window or a
// session end (SIGTERM, SIGHUP) ends every loop level, and the run goes on
// to ShutDown. Every other event goes on along the event chain to the
// receivers linked behind the program.
#pragma once

#include <memory>
#include <string_view>

#include "client/app/gui_application.h"
#include "toolkit/windows/tk_events.h"

class ClientProgram final : public ToolkitProgram {
 public:
  explicit ClientProgram(std::unique_ptr<DatabaseTarget> database) : application_(std::move(database)) {}

  // 0 for a run that started (whatever the script did later, a quit
  // included); else the status of the step that failed: a start script
  // that does not compile, or a failing start-up.
  int Run(std::string_view command_line);
  int HandleEvent(const ToolkitEvent& event) override;
  GuiApplication& application() { return application_; }

 private:
  GuiApplication application_;
};
