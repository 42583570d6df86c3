// show versions <product>: the versions with a line of development, newest
// first.
#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"
#include "engine/cil/product_checks.h"

int cmd_ShowVersionsHandler(const CommandArgs& args, const char* name) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  const int found = cmd_FindProduct(name, ArgumentOr(args, 0), cursor, true);
  if (found != 0) return found;
  int result = 0;
  while ((result = cursor.NextNamedVersion()) == 0) msg_Output(cursor.Version().VersionName());
  // A list that could not be read (reported) is no product without
  // versions.
  return result == -2 ? 0 : -1;
}
