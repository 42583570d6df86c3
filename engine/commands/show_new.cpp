// show new <product> <version1> <version2>: the documents the first version
// holds and the second does not.
#include "engine/commands/compare.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowNewHandler(const CommandArgs& args, const char* name) {
  TextSet changed, only1, changed_products, products_only1;
  const int rc = cmd_DiffVersions(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2),
                                  changed, only1, changed_products, products_only1);
  if (rc == 0) only1.Print();
  return rc;
}
