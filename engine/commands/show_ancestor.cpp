// show ancestor <product> <version>: the version the given one was made
// from.
#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowAncestorHandler(const CommandArgs& args, const char* name) {
  CilCursor cursor;
  const int found = show_FindVersion(name, cursor, ArgumentOr(args, 0), ArgumentOr(args, 1), false, true);
  if (found != 0) return found;
  msg_Output(cursor.Version().VersionAncestor());
  return 0;
}
