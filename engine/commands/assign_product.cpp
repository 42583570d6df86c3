// assign product <product> <system-product>: moves a top-level product
// under a parent product, into the parent's current work version.
#include <memory>

#include "base/db/cil_location.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/change/product_change.h"

namespace {

// True when `product` lies on the way from `parent` up to its top-level
// product: the product would then end up below itself.
bool WouldCycle(std::string_view parent, std::string_view product) {
  SilenceScope quiet;
  std::string name(parent);
  // Each step goes one level up; a damaged store whose references form a
  // loop must not keep us here for ever.
  for (int depth = 0; depth < 1000; ++depth) {
    if (cil_SameName(name, product)) return true;
    std::string above;
    if (hier_FindParent("#", name, above) != 0 || above.empty()) return false;
    name = above;
  }
  return true;
}

}  // namespace

int cmd_AssignProductHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  const std::string parent = ArgumentOr(args, 1);

  ProductChange base_change(name, "");
  if (base_change.Begin(std::nullopt) != 0) return -1;
  if (base_change.Load(std::nullopt, product, "", hier_ProductItem(false)) != 0) return -1;
  CilModel& base = base_change.Model();
  if (base.IsFlagged()) {
    msg_ReportF(MSG_ERROR, "%s: source product is overridden: %s", name, product);
    return -1;
  }
  const std::string moved = base.EntryText();

  // The parent's current version receives the entry: it must be a work
  // version that does not list the product yet.
  ProductChange parent_change(name, parent);
  if (parent_change.Begin(std::string_view("#default")) != 0) return -1;
  CheckFlags into = hier_ProductItem(true);
  into.item_must_not_exist = true;
  if (parent_change.Load(std::string_view("#default"), product, "", into) != 0) return -1;
  CilModel& target = parent_change.Model();

  // The parent's own entry, in the version of the product above it or in
  // the product base, becomes a product reference: it now has a
  // sub-product, and the hierarchy is only followed through references.
  std::string grandparent;
  if (hier_FindParent(name, parent, grandparent) != 0) return -1;
  std::unique_ptr<ProductChange> above;
  CilModel* holder = &base;
  if (!grandparent.empty()) {
    above = std::make_unique<ProductChange>(name, grandparent);
    if (above->Begin(std::string_view("#default")) != 0) return -1;
    if (above->Load(std::string_view("#default"), parent, "", hier_ProductItem(true)) != 0) {
      return -1;
    }
    holder = &above->Model();
  } else {
    if (base.FindEntry(parent, "", true) != 0 || base.EntryKind() == ENTRY_DOCUMENT) {
      msg_ReportF(MSG_ERROR, "%s: no such product in base: %s", name, parent);
      return -1;
    }
    if (base.IsFlagged()) {
      msg_ReportF(MSG_ERROR, "%s: target product is overridden: %s", name, parent);
      return -1;
    }
  }
  const bool mark_parent = holder->EntryKind() == ENTRY_PRODUCT;
  if (mark_parent && holder->SetEntryKind(true) != 0) return -1;

  if (WouldCycle(parent, product)) {
    msg_ReportF(MSG_ERROR, "%s: would produce circular reference", name);
    return -1;
  }

  if (base.FindEntry(product, "", true) != 0) return -1;
  base.RemoveEntry();
  if (target.AppendLine(moved) != 0) return -1;

  // Written top down, so that a failure leaves the product where it was:
  // the parent's version takes it before the product base lets it go, and
  // when the product base cannot be written the parent gives it back.
  if (above && mark_parent && above->SaveVersion() != 0) return -1;
  if (parent_change.SaveVersion() != 0) return -1;
  if (base_change.SaveVersion() != 0) {
    if (target.FindEntry(product, "", true) == 0) {
      target.RemoveEntry();
      parent_change.SaveVersion();
    }
    return -1;
  }
  cil_ForgetProduct(product);
  int rc = 0;
  if (above && above->End() != 0) rc = -1;
  if (parent_change.End() != 0) rc = -1;
  if (base_change.End() != 0) rc = -1;
  return rc;
}
