// set path <pathname> <path>: sets a named path value of the product base,
// moves it like a change of directory, or removes it with "/".
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/change/product_change.h"

int cmd_SetPath(std::string_view name, std::string_view path, const char* context) {
  // The value lines live in the product base file, which every product
  // command rewrites: without its lock a concurrent change of the base
  // would be lost, or would lose this one.
  ProductChange change(context, "");
  if (hier_LoadBase(change, context) != 0) return -1;
  CilModel& base = change.Model();
  base.FirstVersion();
  const bool present = base.FindValue(name) == 0;
  const bool remove = path == "/";
  if (!present && remove) return change.End();
  int rc = 0;
  if (!present) {
    rc = base.AddValue(name, path);
  } else if (remove) {
    base.RemoveValue();
  } else {
    rc = base.NavigateValue(path);
  }
  if (rc == 0) rc = change.SaveVersion();
  const int released = change.End();
  return rc != 0 ? rc : released;
}

int cmd_SetPathHandler(const CommandArgs& args, const char* name) {
  return cmd_SetPath(ArgumentOr(args, 0), ArgumentOr(args, 1), name);
}
