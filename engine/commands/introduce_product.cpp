// introduce product <product> <directory>: lists a product that exists on
// disk (its store "r<product>" under the directory) in the product base.
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/text/message.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/commands/life.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"
#include "engine/cil/product_checks.h"

int cmd_IntroduceProduct(std::string_view product, std::string_view directory,
                         const char* context) {
  // The name becomes the store directory "r" + name that is read below and
  // that every later command opens: a separator or ".." would lead outside
  // the directory given.
  if (cmd_CheckName(context, NameKind::kProduct, product, true) != 0) return -1;
  std::string location(directory);
  if (cmd_CheckDirectoryName(context, location) != 0 || cmd_CheckLocation(context, cil_ConvertPath(location)) != 0)
    return -1;

  ProductChange change(context, "");
  if (hier_LoadBase(change, context) != 0) return -1;
  const std::string name(product);
  if (cil_ProductExists(product, "")) {
    msg_ReportF(MSG_ERROR, "product already introduced: %s", name);
    return -1;
  }
  CilModel introduced;
  if (introduced.Load(product, location, "", '\0') != 0) {
    msg_ReportF(MSG_ERROR, "%s: error in product: %s", context, name);
    return -1;
  }
  const int added = cmd_AddProductToBase(change.Model(), product, cil_ConvertPath(location), context);
  const int released = change.End();
  return added != 0 ? added : released;
}

int cmd_IntroduceProductHandler(const CommandArgs& args, const char* name) {
  return cmd_IntroduceProduct(ArgumentOr(args, 0), ArgumentOr(args, 1), name);
}
