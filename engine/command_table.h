// The command language's table: one row per command, in the order the
// command grammar numbers them. The grammar yields a row index; dispatch
// calls that row's handler with the arguments and the row's name.
//
// Handler results: 0 success, -1 failure (already reported), -2 exit or
// quit (only rows "exit" and "quit" give -2 to end a session; other handlers
// may pass -2 through from a worker with its own meaning).
#pragma once

#include <array>

#include "engine/command_args.h"

using CommandHandler = int (*)(const CommandArgs& args, const char* name);

struct CommandRow {
  const char* name;   // canonical name, handed to the handler
  const char* usage;  // argument synopsis that help prints, exactly as stored
  CommandHandler handler;
  int flag;           // 1 or 0; kept for compatibility, read by nobody
};

inline constexpr int kCommandCount = 85;
inline constexpr int kExitRow = 19;
inline constexpr int kQuitRow = 35;
inline constexpr int kHelpRow = 23;

extern const std::array<CommandRow, kCommandCount> CommandTable;

// The process-wide value of "set flags"; nothing reads it but tests.
int cmd_Flags();
void cmd_SetFlags(int flags);
void cmd_ResetFlagsForTests();
