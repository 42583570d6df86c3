// unlock version <product> <version>: gives back the user's lasting lock on
// a work version.
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"

int cmd_UnlockVersionHandler(const CommandArgs& args, const char* name) {
  return hier_LockVersion(ArgumentOr(args, 0), ArgumentOr(args, 1), false, name);
}
