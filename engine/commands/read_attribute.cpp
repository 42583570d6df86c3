#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/handlers.h"

// "read attribute <atr file> <atr> <file>": the values, one a line, into the
// file.
int cmd_ReadAttributeHandler(const CommandArgs& args, const char* name) {
  return cmd_ReadAttribute(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), 63);
}
