#include "base/doc/typed_names.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/commands/handlers.h"
#include "engine/commands/life.h"

// "write attribute <atr file> <atr> <file>": the lines of the file become the
// values.
int cmd_WriteAttributeHandler(const CommandArgs& args, const char* name) {
  const std::string attributes = ArgumentOr(args, 0);
  const std::string file = ArgumentOr(args, 2);
  // The names as typed: the file read is the one of exactly that spelling,
  // and no attribute file is written under a name the system never makes.
  if (life_RefuseTypedTarget(name, attributes)) return -1;
  const DocTypedName typed(file);
  return cmd_WriteAttribute(name, attributes, ArgumentOr(args, 1), file, 63);
}
