#include "client/app/client_program.h"

#include <string>

#include "base/sys/proc/sys_interrupt.h"
#include "client/app/message_boxes.h"
#include "client/launch/launch_document.h"
#include "toolkit/frames/tk_frame.h"

int ClientProgram::Run(std::string_view command_line) {
  std::string remaining;
  application_.ParseProgramArguments(command_line, remaining);
  int status = application_.Initialize(0);
  if (status == 0) {
    CompileMessages compile_messages;
    status = application_.LoadScripts("KIVRASTO_ROOT:/svx/sorvelain.svx", "sorvelain.svx");
    // A start script that does not compile ends the client before any
    // window shows: a person learns why from a box, not only from the
    // standard error of a shell that may not be there.
    if (status != 0) compile_messages.ShowInBox();
  }
  if (status == 0) status = application_.StartUp();
  if (status != 0) {
    // ShutDown belongs to a run that started; what was built goes.
    application_.TakeDown();
    application_.Cleanup();
    return status;
  }
  // A signal that came while a box of the start-up was open reached the
  // main window through the box's own loop, before events are delivered,
  // and went by unheard; its stop request stands. The run ends as the loop
  // would have ended it.
  if (!sys_StopRequested() || tk_CloseWaiting() != 0) tk_MessageLoop(0);
  application_.ShutDown();
  application_.Cleanup();
  launch_RemoveCopies();
  return 0;
}

int ClientProgram::HandleEvent(const ToolkitEvent& event) {
  switch (event.kind) {
    case TK_COMMAND:
      return application_.RunCallback(event.detail) == 2 ? 2 : 0;
    case TK_CLOSE:
      // The main window closes, or the session ends: every loop level ends.
      return 2;
    default:
      // Receivers linked behind the program (the log window's panel) hear
      // the start of the loop and the events of their own windows.
      return next() != nullptr ? next()->HandleEvent(event) : 0;
  }
}
