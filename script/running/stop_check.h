// A running script ends where it stands, as a quit ends it, once the
// program is asked to stop (sys_StopRequested: the end of its session, the
// close of its main window while the script runs, a time bound): every
// round of a loop looks, so no loop holds the program for ever.
#pragma once

#include "base/sys/proc/sys_interrupt.h"
#include "script/syntax/statement_status.h"

// The status of a statement at which the script stops: a quit's.
inline constexpr StatementStatus kStoppedStatus = StatementStatus::kQuit;

inline bool script_StopAsked() { return sys_StopRequested(); }
