// show difference <product> <version1> <version2>: the documents both
// versions hold in other document versions.
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowDifferenceHandler(const CommandArgs& args, const char* name) {
  return show_PrintDifference(args, name, false);
}
