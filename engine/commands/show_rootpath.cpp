// show rootpath <product> [all]: the product's location as the product base
// stores it; with "all" also a product that only the hierarchy lists,
// found without a message on the way.
#include <optional>

#include "base/db/cil_cursor.h"
#include "base/db/cil_search.h"
#include "base/db/collectors.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/commands/show_handlers.h"
#include "engine/cil/product_checks.h"

int cmd_ShowRootPathHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  const bool all = cstr_CompareNoCase(ArgumentOr(args, 1), "all") == 0;
  RecordPathFinder finder(product);
  {
    std::optional<SilenceScope> quiet;
    if (all) quiet.emplace();
    CilCursor cursor;
    cursor.SetFollowPaths(0);
    const int found = cmd_FindProduct(name, product, cursor, true);
    if (found == 0) {
      msg_Output(cursor.ProductEntry().ProductLocation());
      return 0;
    }
    if (!all) return -1;
    CilSearch().SearchAll(finder);
  }
  if (!finder.Found()) {
    msg_ReportF(MSG_ERROR, "%s: unknown product: %s", name, product);
    return -1;
  }
  msg_Output(finder.Location());
  return 0;
}
