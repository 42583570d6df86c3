// unassign product <product>: moves a product from its parent's current
// work version back to the top level of the product base.
#include "base/db/cil_location.h"
#include "base/text/message.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/commands/life.h"
#include "engine/change/product_change.h"

int cmd_UnassignProductHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  std::string parent;
  if (hier_FindParent(name, product, parent) != 0) return -1;
  if (parent.empty()) {
    msg_ReportF(MSG_ERROR, "%s: product already exists in cilbase: %s", name, product);
    return -1;
  }

  ProductChange base_change(name, "");
  if (hier_LoadBase(base_change, name) != 0) return -1;
  CilModel& base = base_change.Model();
  ProductChange parent_change(name, parent);
  if (parent_change.Begin(std::string_view("#default")) != 0) return -1;
  if (parent_change.Load(std::string_view("#default"), product, "", hier_ProductItem(true)) != 0) {
    return -1;
  }
  CilModel& source = parent_change.Model();
  if (source.ProductRecord().IsFlagged()) {
    msg_ReportF(MSG_ERROR, "%s: parent product is overridden: %s", name, parent);
    return -1;
  }

  const std::string moved = source.EntryText();
  source.RemoveEntry();
  base.FirstVersion();
  if (base.AppendLine(moved) != 0) return -1;
  // The product base takes the entry before the parent lets it go; when the
  // parent cannot be written, the product base gives it back, so that the
  // product is never listed twice.
  if (base_change.SaveVersion() != 0) return -1;
  if (parent_change.SaveVersion() != 0) {
    base.FirstVersion();
    if (base.FindEntry(product, "", true) == 0) {
      base.RemoveEntry();
      base_change.SaveVersion();
    }
    return -1;
  }
  cil_ForgetProduct(product);
  // The parent's own entry is a '%' entry again once it has no sub-product
  // left; the product base is already locked in this change.
  cmd_UpdateParentEntryKind(name, parent, base_change.Locks());
  int rc = 0;
  if (parent_change.End() != 0) rc = -1;
  if (base_change.End() != 0) rc = -1;
  return rc;
}
