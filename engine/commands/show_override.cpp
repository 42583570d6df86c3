// show override: the products whose place in the hierarchy the product base
// overrides.
#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowOverrideHandler(const CommandArgs&, const char*) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  int rc = 0;
  while ((rc = cursor.NextBaseRecord()) == 0) {
    if (cursor.Entry().IsEntry() && cursor.Entry().IsFlagged()) msg_Output(cursor.Entry().EntryName());
  }
  return rc == -2 ? 0 : rc;
}
