/*
 * Passes query progress and program starts on to the toolkit and the launch code. The reporter's
 * dialog and its cancel poll depend on the canvas, its hit count on the window, so either pointer
 * may be null on its own. The launcher starts programs without an application, which only gives
 * SmartOpen a place for its message.
 */
#include "client/app/client_hooks.h"

#include <string>

#include "base/text/wstring.h"
#include "client/launch/launch_document.h"
#include "script/host/gui_host.h"
#include "script/running/script_application.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/shell/tk_launch.h"
#include "toolkit/windows/tk_dialogs.h"

void QueryProgressReporter::Begin(std::string_view text, std::string_view kind) {
  if (canvas_ != nullptr) tk_ShowAbortDialog(canvas_, 1, text, kind);
}

void QueryProgressReporter::End() { tk_CloseAbortDialog(); }

void QueryProgressReporter::Step(int hits) {
  if (window_ != nullptr) tk_SetFooterTexts(window_, WString(std::to_string(hits)), WString());
}

int QueryProgressReporter::IsCancelled() { return canvas_ != nullptr ? tk_PollAbortDialog() : 0; }

void ClientProgramLauncher::ForkApp(std::string_view command) { shell_RunProgram(command, false); }

void ClientProgramLauncher::ForkArgs(const std::vector<std::string>& argv) {
  if (argv.empty()) return;
  // Joined with the quoting that the split undoes, so every argument
  // arrives whole.
  shell_RunProgram(shell_JoinCommand(argv), false);
}

void ClientProgramLauncher::SmartOpen(std::string_view path) {
  std::string message;
  launch_OpenDocument(std::string(path), 0, message);
  // The opening has been tried by now; without an application or a host only the message is
  // dropped.
  if (application_ == nullptr) return;
  if (GuiHost* host = application_->GetProductViewHost()) host->LeftFoot(message);
}
