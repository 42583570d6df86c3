// show junction <product> <version1> <version2>: the nearest version both
// descend from.
#include "base/text/message.h"
#include "engine/commands/compare.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowJunctionHandler(const CommandArgs& args, const char* name) {
  std::string junction;
  const int rc = cmd_FindJunction(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), junction);
  if (rc == 0) msg_Output(junction);
  return rc;
}
