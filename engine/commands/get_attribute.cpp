#include "base/doc/typed_names.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/handlers.h"

// "get attribute <atr file> <atr>": every value is one result line.
int cmd_GetAttributeHandler(const CommandArgs& args, const char* name) {
  const std::string file = ArgumentOr(args, 0);
  // The attribute file read is the one of exactly the spelling typed.
  const DocTypedName typed(file);
  return cmd_GetAttribute(name, file, ArgumentOr(args, 1), nullptr, 63);
}
