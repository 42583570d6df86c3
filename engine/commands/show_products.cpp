// show products <product> [<version>]: the child products of a version (the
// product's current version when none is given).
#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowProductsHandler(const CommandArgs& args, const char* name) {
  const std::string version = ArgumentOr(args, 1);
  // A named version is one of this product's own; without one the product
  // is taken where the hierarchy places it.
  const bool given = !version.empty();
  CilCursor cursor;
  const int found = show_FindVersion(name, cursor, ArgumentOr(args, 0), version, !given, given);
  if (found != 0) return found;
  while (cursor.NextEntry() == 0) {
    if (cursor.Entry().IsEntry()) msg_Output(cursor.Entry().EntryName());
  }
  return 0;
}
