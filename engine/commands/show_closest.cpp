// show closest <product> <version1> <version2>: of two versions, the one on
// the line of development of their junction; nothing when neither or both
// are, or when they share no ancestor.
#include "base/text/message.h"
#include "engine/commands/compare.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowClosestHandler(const CommandArgs& args, const char* name) {
  const std::string version1 = ArgumentOr(args, 1);
  const std::string version2 = ArgumentOr(args, 2);
  const int closer = cmd_ShowClosest(name, ArgumentOr(args, 0), version1, version2);
  if (closer > 0) msg_Output(version1);
  if (closer < 0) msg_Output(version2);
  return 0;
}
