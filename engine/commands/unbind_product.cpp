// unbind product <parentproduct> <parentversion> <childproduct>: the parent
// work version no longer uses the child product.
#include "base/text/message.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/change/product_change.h"
#include "engine/cil/product_checks.h"

// Removes a child product from a parent's work version, then walks the products that refer to that
// parent version and updates the kind of their entries for it. The removal is one change that runs
// from Begin through Load and SaveVersion to End, and the walk starts only if it succeeded.
int cmd_RemoveBinding(std::string_view parent, std::string_view parent_version,
                      std::string_view child, const char* context) {
  // Locked before it is loaded, like every change, so that nothing written
  // in between is lost.
  ProductChange change(context, parent);
  if (change.Begin(parent_version) != 0) return -1;
  if (change.Load(parent_version, child, "", hier_ProductItem(true)) != 0) return -1;
  change.Model().RemoveEntry();
  // The change is ended even when saving failed, and the save error takes precedence over one from
  // End.
  const int saved = change.SaveVersion();
  const int released = change.End();
  return saved != 0 ? saved : released;
}

int cmd_UpdateReferrerEntryKind(std::string_view referrer, std::string_view referrer_version,
                                std::string_view parent, const char* context) {
  // The callback gives 0 only for a product reference whose parent version has no products left;
  // another kind of entry, a failed query or a remaining product gives -1.
  return hier_SetReferrerEntryKind(referrer, referrer_version, parent, context, [&](CilModel& model) {
    if (model.EntryKind() != ENTRY_PRODUCT_REFERENCE) return -1;
    // The entry names the parent version this referrer uses.
    bool has_products = false;
    if (cmd_VersionHasProducts(parent, model.EntryBranch(), has_products) != 1) return -1;
    return has_products ? -1 : 0;
  });
}

int cmd_UnbindProduct(std::string_view parent, std::string_view parent_version,
                      std::string_view child, const char* context) {
  // Checked before a change is begun, so a refusal leaves the parent and its referrers as they
  // were.
  if (hier_OverriddenInBase(parent)) {
    msg_ReportF(MSG_ERROR, "%s: parent product is overridden: (%s;%s)", context,
                std::string(parent), std::string(parent_version));
    return -1;
  }
  const int removed = cmd_RemoveBinding(parent, parent_version, child, context);
  if (removed != 0) return removed;
  return hier_ForEachReferrer(parent, parent_version,
                              [&](const std::string& product, const std::string& version) {
                                return cmd_UpdateReferrerEntryKind(product, version, parent, context);
                              });
}

int cmd_UnbindProductHandler(const CommandArgs& args, const char* name) {
  return cmd_UnbindProduct(ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), name);
}
