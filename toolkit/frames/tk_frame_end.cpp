// Session end on this system: SIGTERM and SIGHUP instead of the
// session-end query, delivered from the loop's wait as that query.
#include <signal.h>

#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/proc/sys_signal_pipe.h"
#include "platform/core/message.h"
#include "platform/core/watch.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/frames/tk_frame.h"

namespace {

SignalPipe& EndSignals() {
  static SignalPipe pipe;
  return pipe;
}

// Runs inside the wait: only posts, so the program hears of each signal
// from the loop as of any other message.
void PostEndOfSession() {
  for (int number : EndSignals().Take()) {
    (void)number;
    pw::HWND main = tk_MainWindow();
    if (main != nullptr && pw::IsWindow(main)) pw::PostMessageW(main, pw::WM_QUERYENDSESSION, 0, 0);
    else pw::PostMessageW(nullptr, pw::WM_QUERYENDSESSION, 0, 0);
    // Outside the program's loop (a box of its start-up or its shut-down)
    // nobody can be asked: the program ends as the stop request has it,
    // and no box of its own keeps it waiting meanwhile.
    if (!tk_EventsEnabled()) tk_EndModalLoops(true);
  }
}

}  // namespace

int tk_WatchEndSignals() {
  SignalPipe& pipe = EndSignals();
  // The loop reads the pipe only between two messages: a script or command
  // that runs meanwhile hears of the end through the stop request.
  if (!pipe.is_open() && pipe.Open({SIGTERM, SIGHUP}, true) != 0) return -1;
  // A request left from an earlier run of the toolkit in this process is
  // none of this one's (before the handlers were in, a signal ended it).
  sys_ClearStopRequest();
  pw::WatchDescriptor(pipe.read_end(), PostEndOfSession);
  return 0;
}

void tk_StopEndSignals() {
  SignalPipe& pipe = EndSignals();
  if (!pipe.is_open()) return;
  pw::UnwatchDescriptor(pipe.read_end());
  pipe.Close();
}

int tk_CloseWaiting() {
  pw::HWND main = tk_MainWindow();
  return pw::CloseWaiting(main != nullptr && pw::IsWindow(main) ? main : nullptr) ? 1 : 0;
}
