// show mountedrootpath <product>: the product's location as this machine
// reaches it, through the convert table.
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"
#include "engine/cil/product_checks.h"

int cmd_ShowMountedRootPathHandler(const CommandArgs& args, const char* name) {
  CilCursor cursor;
  const int found = cmd_FindProduct(name, ArgumentOr(args, 0), cursor, true);
  if (found != 0) return found;
  msg_Output(cil_ConvertPath(cursor.ProductEntry().ProductLocation()));
  return 0;
}
