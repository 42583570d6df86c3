// show workpath <product> [<version>]: the directory of a work version;
// nothing for a released one.
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

// Finds the version, the current one if none is named, and prints its directory without a trailing
// slash. A version that is not a work version prints nothing and still counts as success.
int cmd_ShowWorkPathHandler(const CommandArgs& args, const char* name) {
  const std::string version = ArgumentOr(args, 1);
  const bool given = !version.empty();
  CilCursor cursor;
  const int found = show_FindVersion(name, cursor, ArgumentOr(args, 0), version, !given, given);
  if (found != 0) return found;
  if (!cursor.Version().IsWorkVersion()) return 0;
  std::string directory;
  if (cil_SubDir(cursor.ProductEntry().ProductName(), cursor.ProductLocation(), cursor.Version().VersionLine(),
                 directory) != 0) {
    return -1;
  }
  // "/a/b/" becomes "/a/b", but a lone "/" has size 1 and stays.
  if (directory.size() > 1 && directory.back() == '/') directory.pop_back();
  msg_Output(directory);
  return 0;
}
