// show currentversion <product>: the version the product's entry names, once
// it is known to exist.
#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"
#include "engine/cil/product_checks.h"

int cmd_ShowCurrentVersionHandler(const CommandArgs& args, const char* name) {
  CilCursor cursor;
  const int found = cmd_FindProduct(name, ArgumentOr(args, 0), cursor, false);
  if (found != 0) return found;
  const std::string current(cursor.ProductEntry().ProductVersion());
  if (cmd_FindVersion(name, current, cursor) != 0) return -1;
  msg_Output(current);
  return 0;
}
