// Handlers of the rows that carry changes between versions and sites:
// bringover version, merge version and merge cil. One handler a file.
#pragma once

#include "engine/command_args.h"

int cmd_BringoverVersionHandler(const CommandArgs& args, const char* name);
int cmd_MergeVersionHandler(const CommandArgs& args, const char* name);
int cmd_MergeCilHandler(const CommandArgs& args, const char* name);
