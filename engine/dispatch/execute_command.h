// The one entry of the command engine: a line of the command language in,
// the result of the command's handler out.
//
// Results: 0 for an empty line and for success, -1 when the line is not a
// command (after the two "Invalid command" reports) or the command failed,
// -2 from the exit and quit rows (and workers that pass -2 through). The
// engine takes no action of its own on -2: ending the session is the
// caller's matter. Reentrant: a handler may run further lines through it.
#pragma once

#include <string_view>

#include "engine/command_args.h"

// With `ends_session`, it is set to true exactly when the line ran the
// exit or quit row, so that a caller tells them from a worker's -2.
int ExecuteCommand(std::string_view line, bool* ends_session = nullptr);

// The parse step alone: the row index (-1 for an empty line) and the
// arguments; 0, or -1 after the reports.
int ParseCommandLine(std::string_view line, int& index, CommandArgs& args);

// An argument longer than one stored line is refused, never cut.
inline constexpr size_t kMaxArgument = 300;
