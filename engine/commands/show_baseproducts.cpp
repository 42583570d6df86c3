// show baseproducts: the products that the product base lists.
#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowBaseProductsHandler(const CommandArgs&, const char*) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  int rc = 0;
  while ((rc = cursor.NextBaseRecord()) == 0) {
    if (cursor.Entry().IsEntry()) msg_Output(cursor.Entry().Field1());
  }
  return rc == -2 ? 0 : rc;
}
