// show baseproducts: the products that the product base lists.
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowBaseProductsHandler(const CommandArgs&, const char* name) {
  // The cursor keeps quiet about a product list that is not there (a look-up
  // answers "unknown product" instead); listing the base has no such word.
  const std::string base = cil_BaseFileName();
  if (!cil_FileExists(base)) {
    msg_ReportF(MSG_ERROR, "%s: no product list: %s (CILBASE names it)", name, base);
    return -1;
  }
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  int rc = 0;
  while ((rc = cursor.NextBaseRecord()) == 0) {
    if (cursor.Entry().IsEntry()) msg_Output(cursor.Entry().EntryName());
  }
  return rc == -2 ? 0 : rc;
}
