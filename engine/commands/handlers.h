// The handlers of the command table. Each lives in its own file in this
// folder.
#pragma once

#include "engine/command_args.h"

int cmd_Help(const CommandArgs& args, const char* name);
int cmd_ExitQuit(const CommandArgs& args, const char* name);
int cmd_SetFlagsHandler(const CommandArgs& args, const char* name);

// The attribute commands.
int cmd_DeleteAttributeHandler(const CommandArgs& args, const char* name);
int cmd_GetAttributeHandler(const CommandArgs& args, const char* name);
int cmd_PutAttributeHandler(const CommandArgs& args, const char* name);
int cmd_ReadAttributeHandler(const CommandArgs& args, const char* name);
int cmd_WriteAttributeHandler(const CommandArgs& args, const char* name);
int cmd_DeleteFileAttributeHandler(const CommandArgs& args, const char* name);
int cmd_GetFileAttributeHandler(const CommandArgs& args, const char* name);
int cmd_PutFileAttributeHandler(const CommandArgs& args, const char* name);
