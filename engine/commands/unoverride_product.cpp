// unoverride product <product>: removes the override entry that override
// product put into the product base; the product's place in the hierarchy
// counts again.
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"

int cmd_UnoverrideProductHandler(const CommandArgs& args, const char* name) {
  return cmd_RemoveFromBase(ArgumentOr(args, 0), name);
}
