// set childversion <parentproduct> <parentversion> <childproduct>
// <childversion>: the parent work version uses another version of a child
// product it lists.
#include "base/db/cil_cursor.h"
#include "engine/cil/product_checks.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/change/product_change.h"

int cmd_SetChildVersion(std::string_view parent, std::string_view parent_version,
                        std::string_view child, std::string_view child_version,
                        const char* context) {
  const std::optional<std::string_view> version =
      parent_version.empty() ? std::nullopt : std::optional<std::string_view>(parent_version);
  ProductChange change(context, parent);
  if (change.Begin(version) != 0) return -1;
  if (change.Load(version, child, "", hier_ProductItem(true)) != 0) return -1;
  // The entry would name a version the child does not have: every later
  // look-up through the parent would fail far from this command.
  CilCursor child_cursor;
  if (cmd_FindProduct(context, child, child_cursor, false) != 0) return -1;
  if (cmd_FindVersion(context, child_version, child_cursor) != 0) return -1;
  CilModel& model = change.Model();
  if (model.SetEntryVersion(child_version) != 0) return -1;
  if (model.SetEntryKind(hier_BindsAsReference(child, child_version)) != 0) return -1;
  const int saved = change.SaveVersion();
  const int released = change.End();
  return saved != 0 ? saved : released;
}

int cmd_SetChildVersionHandler(const CommandArgs& args, const char* name) {
  return cmd_SetChildVersion(ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2),
                             ArgumentOr(args, 3), name);
}
