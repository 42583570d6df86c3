#include "base/doc/typed_names.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/handlers.h"
#include "engine/commands/life.h"

// "read attribute <atr file> <atr> <file>": the values, one a line, into the
// file.
int cmd_ReadAttributeHandler(const CommandArgs& args, const char* name) {
  const std::string attributes = ArgumentOr(args, 0);
  const std::string file = ArgumentOr(args, 2);
  // The names as typed: the attribute file read is the one of exactly that
  // spelling, and none is written under a name the system never makes.
  if (life_RefuseTypedTarget(name, file)) return -1;
  const DocTypedName typed(attributes);
  return cmd_ReadAttribute(name, attributes, ArgumentOr(args, 1), file, 63);
}
