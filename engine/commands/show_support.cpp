// The look-up that most show commands begin with.
#include "base/db/cil_cursor.h"
#include "engine/commands/show.h"
#include "engine/product_checks.h"

int show_FindVersion(const char* context, CilCursor& cursor, std::string_view product,
                     std::string_view version, bool hierarchy, bool direct) {
  cursor.SetFollowPaths(hierarchy ? 1 : 0);
  const int found = cmd_FindProduct(context, product, cursor, direct);
  if (found != 0) return found;
  const std::string current(cursor.ProductEntry().Field3());
  return cmd_FindVersion(context, version.empty() ? std::string_view(current) : version, cursor);
}
