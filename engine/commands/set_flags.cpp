#include <cstdlib>

#include "engine/command_table.h"
#include "engine/commands/handlers.h"

int cmd_SetFlagsHandler(const CommandArgs& args, const char*) {
  const std::string* value = GetArgument(args, 0);
  // atoi semantics: leading blanks, optional sign, digits; 0 without digits.
  cmd_SetFlags(value ? std::atoi(value->c_str()) : 0);
  return 0;
}
