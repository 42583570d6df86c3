#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/handlers.h"
#include "engine/commands/life.h"

// "put attribute <atr file> <atr> [<value>]": without a value the attribute
// gets one empty value.
int cmd_PutAttributeHandler(const CommandArgs& args, const char* name) {
  const std::string file = ArgumentOr(args, 0);
  // None is written under a name the system never makes.
  if (life_RefuseTypedTarget(name, file)) return -1;
  return cmd_PutAttribute(name, file, ArgumentOr(args, 1), ArgumentOr(args, 2), 63);
}
