// show childversion <parentproduct> <parentversion> <childproduct>: prints
// the version of the child that the parent version uses.
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/text/message.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/cil/product_checks.h"

int cmd_ShowChildVersion(std::string_view parent, std::string_view parent_version,
                         std::string_view child, std::string& out, const char* context,
                         bool report_unbound) {
  out.clear();
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(context, parent, cursor, true) != 0) return -1;
  if (cmd_FindVersion(context, parent_version, cursor) != 0) return -1;
  const unsigned long long damaged = cil_DamagedLists();
  while (cursor.NextEntry() == 0) {
    const CilRecord& entry = cursor.Entry();
    if (entry.IsEntry() && cil_SameName(entry.ProductName(), child)) {
      out = std::string(entry.ProductVersion());
      return 0;
    }
  }
  // Said as a check of the version's entries says it, with what is missing;
  // a walk stopped by a damaged list (said already) knows no such thing.
  if (report_unbound && cil_DamagedLists() == damaged) {
    msg_ReportF(MSG_ERROR, "%s: unknown product: %s: not bound into (%s;%s)", context, std::string(child),
                std::string(parent), std::string(parent_version));
  }
  return -1;
}

int cmd_ShowChildVersionHandler(const CommandArgs& args, const char* name) {
  std::string version;
  const int rc = cmd_ShowChildVersion(ArgumentOr(args, 0), ArgumentOr(args, 1),
                                      ArgumentOr(args, 2), version, name, true);
  if (rc == 0) msg_Output(version);
  return rc;
}
