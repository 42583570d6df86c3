#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/handlers.h"

// "delete attribute <atr file> <atr>"
int cmd_DeleteAttributeHandler(const CommandArgs& args, const char* name) {
  return cmd_DeleteAttribute(name, ArgumentOr(args, 0), ArgumentOr(args, 1), 63);
}
