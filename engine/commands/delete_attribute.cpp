#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/handlers.h"
#include "engine/commands/life.h"

// "delete attribute <atr file> <atr>"
int cmd_DeleteAttributeHandler(const CommandArgs& args, const char* name) {
  const std::string file = ArgumentOr(args, 0);
  // None is written under a name the system never makes.
  if (life_RefuseTypedTarget(name, file)) return -1;
  return cmd_DeleteAttribute(name, file, ArgumentOr(args, 1), 63);
}
