#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/handlers.h"

// "write attribute <atr file> <atr> <file>": the lines of the file become the
// values.
int cmd_WriteAttributeHandler(const CommandArgs& args, const char* name) {
  return cmd_WriteAttribute(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), 63);
}
