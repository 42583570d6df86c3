// override product <product>: copies the entry that lists a product inside
// the hierarchy into the product base, flagged '#', so that the product
// base decides which version of it is used.
#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/change/product_change.h"

int cmd_OverrideProductHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  ProductChange change(name, "");
  if (hier_LoadBase(change, name) != 0) return -1;
  CilCursor cursor;
  if (cmd_FindProduct(name, product, cursor, false) != 0) return -1;
  const CilRecord found = cursor.ProductEntry();
  CilModel& base = change.Model();
  const std::string found_name(found.ProductName());
  if (base.FindEntry(found_name, "", true) == 0 && base.EntryKind() != ENTRY_DOCUMENT) {
    msg_ReportF(MSG_ERROR, "%s: product already exists in cilbase: %s", name, found_name);
    return -1;
  }
  if (base.AddDocumentRecord(found_name, found.ProductLocation(), found.ProductVersion(), true) != 0) return -1;
  if (found.IsProductRef() && base.SetEntryKind(true) != 0) return -1;
  const int saved = change.SaveVersion();
  const int released = change.End();
  return saved != 0 ? saved : released;
}
