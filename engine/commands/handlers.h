// The handlers of the command table. Each lives in its own file in this
// folder; a command whose handler is not built yet is served by
// cmd_NotAvailable.
#pragma once

#include "engine/command_args.h"

int cmd_Help(const CommandArgs& args, const char* name);
int cmd_ExitQuit(const CommandArgs& args, const char* name);
int cmd_SetFlagsHandler(const CommandArgs& args, const char* name);

// Reports "%s: command not available in this build" and answers -1.
int cmd_NotAvailable(const CommandArgs& args, const char* name);
