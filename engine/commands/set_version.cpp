// set version <product> <version>: the version of a product that its parent
// (or the product base, for a top-level product) uses.
#include "base/db/cil_cursor.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/cil/product_checks.h"

int cmd_SetVersionHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  const std::string version = ArgumentOr(args, 1);
  if (cil_ProductExists(product, "")) {
    CilCursor cursor;
    cursor.SetFollowPaths(0);
    if (cmd_FindProduct(name, product, cursor, false) != 0) return -1;
    if (cmd_FindVersion(name, version, cursor) != 0) return -1;
    return cmd_SetChildVersion("", "", product, version, name);
  }
  CilCursor cursor;
  if (cmd_FindProduct(name, product, cursor, false) != 0) return -1;
  if (cmd_FindVersion(name, version, cursor) != 0) return -1;
  std::string parent;
  if (hier_FindParent(name, product, parent) != 0) return -1;
  return cmd_SetChildVersion(parent, "#default", product, version, name);
}
