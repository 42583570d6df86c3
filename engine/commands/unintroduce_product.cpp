// unintroduce product <product>: the product base no longer lists the
// product; its store stays on disk for a later introduce product.
#include <cstring>

#include "base/db/cil_location.h"
#include "base/text/message.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/change/product_change.h"

int cmd_RemoveFromBase(std::string_view product, const char* context) {
  ProductChange change(context, "");
  if (change.Begin(std::nullopt) != 0) return -1;
  if (change.Load(std::nullopt, product, "", hier_ProductItem(false)) != 0) return -1;
  CilModel& base = change.Model();
  const std::string name(product);
  // Both commands share the worker: unoverride takes back only what
  // override product added, unintroduce never takes an override away.
  if (std::strstr(context, "unoverride") && !base.IsFlagged()) {
    msg_ReportF(MSG_ERROR, "%s: is not overridden: %s", context, name);
    return -1;
  }
  if (std::strstr(context, "unintroduce") && base.IsFlagged()) {
    msg_ReportF(MSG_ERROR, "%s: is overridden: %s", context, name);
    return -1;
  }
  base.RemoveEntry();
  const int saved = change.SaveVersion();
  cil_ForgetProduct(product);
  const int released = change.End();
  return saved != 0 ? saved : released;
}

int cmd_UnintroduceProductHandler(const CommandArgs& args, const char* name) {
  return cmd_RemoveFromBase(ArgumentOr(args, 0), name);
}
