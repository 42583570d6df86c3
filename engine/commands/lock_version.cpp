// lock version <product> <version>: the user's lasting lock on a work
// version, which keeps everybody else's changes out of it.
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/text/message.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/cil/product_checks.h"

int hier_LockVersion(std::string_view product, std::string_view version, bool lock,
                     const char* context) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(context, product, cursor, true) != 0) return -1;
  if (cmd_FindVersion(context, version, cursor) != 0) return -1;
  const CilRecord& found = cursor.Version();
  // Only a work version has the directory that holds the version lock.
  if (!found.VersionOwnName().empty() || found.VersionLine().empty()) {
    const std::string shown(found.VersionName());
    msg_ReportF(MSG_ERROR, "%s: version is not a work version: (%s;%s)", context,
                std::string(product), shown);
    return -1;
  }
  const std::string line(found.VersionLine());
  const std::string location(cursor.ProductEntry().ProductLocation());
  std::string state;
  const unsigned long long unread = cil_DamagedLists();
  const int rc = lock ? lock_LockVersion('D', product, line, location, 1, &state)
                      : lock_UnlockVersion('D', product, line, location, &state);
  // A list the check of the version's documents could not read has been
  // reported: that, not the lock, is why the version stays unlocked.
  if (rc != 0 && cil_DamagedLists() != unread) return -1;
  if (rc != 0) {
    msg_ReportF(MSG_ERROR, "%s: version is %s: %s", context, state, line);
    return -1;
  }
  return 0;
}

int cmd_LockVersionHandler(const CommandArgs& args, const char* name) {
  return hier_LockVersion(ArgumentOr(args, 0), ArgumentOr(args, 1), true, name);
}
