#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/handlers.h"

// "put attribute <atr file> <atr> [<value>]": without a value the attribute
// gets one empty value.
int cmd_PutAttributeHandler(const CommandArgs& args, const char* name) {
  return cmd_PutAttribute(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), 63);
}
