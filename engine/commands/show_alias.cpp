// show alias <product>: each version that has aliases, with its aliases.
#include <algorithm>

#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"
#include "engine/cil/product_checks.h"

// Walks the named versions of the product and prints one line for each that has aliases; a product
// without aliases prints nothing and still returns 0.
int cmd_ShowAliasHandler(const CommandArgs& args, const char* name) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  const int found = cmd_FindProduct(name, ArgumentOr(args, 0), cursor, true);
  if (found != 0) return found;
  while (cursor.NextNamedVersion() == 0) {
    const CilRecord& version = cursor.Version();
    if (version.VersionAliases().empty()) continue;
    std::string aliases(version.VersionAliases());
    // Works on a copy, so the cursor's record keeps its commas: version "2" with aliases "a,b"
    // prints as "2 a b".
    std::replace(aliases.begin(), aliases.end(), ',', ' ');
    msg_Output(std::string(version.VersionName()) + " " + aliases);
  }
  return 0;
}
