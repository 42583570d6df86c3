#include <string>

#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/cil_model.h"
#include "engine/commands/hierarchy.h"
#include "engine/product_checks.h"

int hier_FindParent(const char* context, std::string_view product, std::string& parent) {
  parent.clear();
  CilCursor cursor;
  if (cmd_FindProduct(context, product, cursor, false) != 0) return -1;
  // The group path names the products through which the cursor reached the
  // product's list; the last of them lists it.
  const std::string& path = cursor.GroupPath();
  const size_t slash = path.rfind('/');
  parent = slash == std::string::npos ? path : path.substr(slash + 1);
  return 0;
}

bool hier_OverriddenInBase(std::string_view name) {
  CilModel base;
  if (base.Open("") != 0 || base.FirstVersion() != 0 || base.FirstEntry() != 0) return false;
  // An override entry stands beside nothing else of its name in the base,
  // but a hand-edited base may hold both: any flagged one counts.
  do {
    if (base.EntryKind() != 3 && cil_SameName(base.EntryName(), name) && base.IsFlagged()) {
      return true;
    }
  } while (base.NextEntry() == 0);
  return false;
}

bool hier_BindsAsReference(std::string_view product, std::string_view version) {
  bool has_products = false;
  if (cmd_VersionHasProducts(product, version, has_products) == 0) return true;
  return has_products;
}
