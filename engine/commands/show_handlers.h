// The handlers of the show and check commands, one a file in this folder.
#pragma once

#include "engine/command_args.h"

// Declares the entry points of the show and check commands, all with one signature so that they
// can be called alike. A handler takes its operands by position from the arguments and uses the
// name it is given as the prefix of its error messages. Answers go out through the message output,
// and the return value carries only success, as 0, or failure, as another number.
int cmd_CheckAllHandler(const CommandArgs& args, const char* name);
int cmd_CheckViewHandler(const CommandArgs& args, const char* name);
int cmd_ShowAliasHandler(const CommandArgs& args, const char* name);
int cmd_ShowAllHandler(const CommandArgs& args, const char* name);
int cmd_ShowAncestorHandler(const CommandArgs& args, const char* name);
int cmd_ShowBaseProductsHandler(const CommandArgs& args, const char* name);
int cmd_ShowChangedHandler(const CommandArgs& args, const char* name);
int cmd_ShowCilHandler(const CommandArgs& args, const char* name);
// Returns 0 even when it prints neither version, so the result alone does not tell whether one was
// closer.
int cmd_ShowClosestHandler(const CommandArgs& args, const char* name);
int cmd_ShowConflictsHandler(const CommandArgs& args, const char* name);
int cmd_ShowCurrentVersionHandler(const CommandArgs& args, const char* name);
int cmd_ShowDifferenceHandler(const CommandArgs& args, const char* name);
int cmd_ShowFileSpecHandler(const CommandArgs& args, const char* name);
int cmd_ShowFileStatusHandler(const CommandArgs& args, const char* name);
int cmd_ShowFileVersionsHandler(const CommandArgs& args, const char* name);
int cmd_ShowIdentityHandler(const CommandArgs& args, const char* name);
int cmd_ShowJunctionHandler(const CommandArgs& args, const char* name);
int cmd_ShowMatrixHandler(const CommandArgs& args, const char* name);
int cmd_ShowMountedRootPathHandler(const CommandArgs& args, const char* name);
int cmd_ShowNewHandler(const CommandArgs& args, const char* name);
int cmd_ShowOverrideHandler(const CommandArgs& args, const char* name);
int cmd_ShowPathHandler(const CommandArgs& args, const char* name);
int cmd_ShowProductsHandler(const CommandArgs& args, const char* name);
int cmd_ShowResolvedHandler(const CommandArgs& args, const char* name);
int cmd_ShowRootPathHandler(const CommandArgs& args, const char* name);
// Unlike show products, this one needs the version: without a second argument it returns -1 and
// prints nothing.
int cmd_ShowStatusHandler(const CommandArgs& args, const char* name);
int cmd_ShowVersionsHandler(const CommandArgs& args, const char* name);
int cmd_ShowViewHandler(const CommandArgs& args, const char* name);
int cmd_ShowWorkPathHandler(const CommandArgs& args, const char* name);
