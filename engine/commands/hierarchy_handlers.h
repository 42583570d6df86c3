// Handlers of the command-table rows of the product hierarchy and of
// version binding, aliases and version locks. One handler a file.
#pragma once

#include "engine/command_args.h"

// All handlers share one signature, so a command table can call them alike: parsed arguments in,
// an int result out. The introduce handler passes `name` on to its worker as the context that
// prefixes error messages. It only picks out the arguments by position and returns the worker's
// result unchanged; the checks, the load and the change happen in the worker.
int cmd_AliasHandler(const CommandArgs& args, const char* name);
int cmd_AssignProductHandler(const CommandArgs& args, const char* name);
int cmd_BindVersionHandler(const CommandArgs& args, const char* name);
// Argument 0 is the product, argument 1 its directory.
int cmd_IntroduceProductHandler(const CommandArgs& args, const char* name);
int cmd_LockVersionHandler(const CommandArgs& args, const char* name);
int cmd_OverrideProductHandler(const CommandArgs& args, const char* name);
int cmd_SetChildVersionHandler(const CommandArgs& args, const char* name);
int cmd_SetPathHandler(const CommandArgs& args, const char* name);
int cmd_SetRootPathHandler(const CommandArgs& args, const char* name);
int cmd_SetVersionHandler(const CommandArgs& args, const char* name);
int cmd_ShowChildVersionHandler(const CommandArgs& args, const char* name);
int cmd_UnaliasHandler(const CommandArgs& args, const char* name);
int cmd_UnassignProductHandler(const CommandArgs& args, const char* name);
int cmd_UnbindProductHandler(const CommandArgs& args, const char* name);
int cmd_UnintroduceProductHandler(const CommandArgs& args, const char* name);
int cmd_UnlockVersionHandler(const CommandArgs& args, const char* name);
int cmd_UnoverrideProductHandler(const CommandArgs& args, const char* name);
