// show new <product> <version1> <version2>: the documents the first version
// holds and the second does not.
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowNewHandler(const CommandArgs& args, const char* name) {
  return show_PrintDifference(args, name, true);
}
