// bind version <parentproduct> <parentversion> <childproduct> <childversion>:
// a work version of the parent comes to use a version of the child product.
#include <unordered_set>

#include "base/db/cil_cursor.h"
#include "base/db/cil_location.h"
#include "base/db/collectors.h"
#include "base/text/message.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/change/product_change.h"
#include "engine/name_rules.h"

namespace {

std::string Str(std::string_view text) { return std::string(text); }

}  // namespace

int cmd_CheckBindCycle(std::string_view parent, std::string_view parent_version,
                       std::string_view child, std::string_view child_version, bool report) {
  // Everything below the child, and everything above the parent: a name in
  // both would come to lie below itself.
  RecordNameCollector below;
  CilSearch().SearchTree(cil_ProductItem(child, ""), below);
  std::vector<std::string> tree = below.TakeResult();
  tree.insert(tree.begin(), Str(child));

  AncestorCollector above_collector(parent);
  CilSearch().SearchAll(above_collector);
  std::unordered_set<std::string> above;
  above.insert(cil_FoldName(parent));
  for (const std::string& name : above_collector.TakeResult()) above.insert(cil_FoldName(name));

  bool conflict = false;
  std::unordered_set<std::string> listed;
  for (const std::string& name : tree) {
    const std::string folded = cil_FoldName(name);
    if (above.count(folded) == 0 || !listed.insert(folded).second) continue;
    if (report && !conflict) {
      msg_ReportF(MSG_ERROR, "Bind of (%s;%s) into (%s;%s)", Str(child),
                  Str(child_version), Str(parent), Str(parent_version));
      msg_ReportF(MSG_ERROR, "  will lead to circular reference of product(s):");
    }
    conflict = true;
    if (report) msg_ReportF(MSG_ERROR, "    %s", name);
  }
  return conflict ? 0 : 1;
}

int cmd_AddBinding(std::string_view parent, std::string_view parent_version,
                   std::string_view child, std::string_view child_version,
                   std::string_view child_location, const char* context) {
  // Locked before it is loaded: a version read first could be changed by
  // another process before this write and that change would be lost.
  ProductChange change(context, parent);
  if (change.Begin(parent_version) != 0) return -1;
  CheckFlags flags = hier_ProductItem(true);
  flags.item_must_not_exist = true;
  if (change.Load(parent_version, child, "", flags) != 0) return -1;
  CilModel& model = change.Model();
  if (model.AddDocumentRecord(child, child_location, child_version, false) != 0) return -1;
  if (hier_BindsAsReference(child, child_version) && model.SetEntryKind(true) != 0) return -1;
  const int saved = change.SaveVersion();
  const int released = change.End();
  return saved != 0 ? saved : released;
}

int cmd_MarkParentAsReference(std::string_view referrer, std::string_view referrer_version,
                              std::string_view parent, const char* context) {
  return hier_SetReferrerEntryKind(referrer, referrer_version, parent, context, [](CilModel& model) {
    return model.EntryKind() == ENTRY_PRODUCT ? 1 : -1;
  });
}

int cmd_BindVersion(std::string_view parent, std::string_view parent_version,
                    std::string_view child, std::string_view child_version, const char* context) {
  // The child version need not be found, but it has to be a name some
  // version could have: a line of development (none: the default line), a
  // release or alias, or a name of the product rules.
  if (!cmd_IsValidVersionName(child_version, false) && !cmd_IsValidVersionName(child_version, true) &&
      !cmd_IsValidProductName(child_version, true)) {
    msg_ReportF(MSG_ERROR, "%s: illegal version name: %s", context, Str(child_version));
    return -1;
  }
  if (hier_OverriddenInBase(child)) {
    msg_ReportF(MSG_ERROR, "%s: child product is overridden: (%s;%s)", context, Str(child),
                Str(child_version));
    return -1;
  }
  if (hier_OverriddenInBase(parent)) {
    msg_ReportF(MSG_ERROR, "%s: parent product is overridden: (%s;%s)", context,
                Str(parent), Str(parent_version));
    return -1;
  }
  if (cmd_CheckBindCycle(parent, parent_version, child, child_version, true) == 0) return -1;
  std::string location;
  {
    CilCursor cursor;
    cursor.SetFollowPaths(0);
    // Said, not silent: a bind that fails on an unknown child must say so.
    const int found = cmd_FindProduct(context, child, cursor, false);
    if (found != 0) return found;
    location = Str(cursor.ProductEntry().ProductLocation());
  }
  const int added = cmd_AddBinding(parent, parent_version, child, child_version, location, context);
  if (added != 0) return added;

  // The versions that use the parent version list the parent by a '%'
  // entry while it had no sub-product: the hierarchy is only followed
  // through product references.
  return hier_ForEachReferrer(parent, parent_version,
                              [&](const std::string& product, const std::string& version) {
                                return cmd_MarkParentAsReference(product, version, parent, context);
                              });
}

int cmd_BindVersionHandler(const CommandArgs& args, const char* name) {
  return cmd_BindVersion(ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2),
                         ArgumentOr(args, 3), name);
}
