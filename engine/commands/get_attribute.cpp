#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/handlers.h"

// "get attribute <atr file> <atr>": every value is one result line.
int cmd_GetAttributeHandler(const CommandArgs& args, const char* name) {
  return cmd_GetAttribute(name, ArgumentOr(args, 0), ArgumentOr(args, 1), nullptr, 63);
}
