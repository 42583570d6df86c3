// The start of every walk of one product's versions by the object model:
// a cursor that reads the base file line by line, placed on the product.
#pragma once

#include "base/db/cil_cursor.h"
#include "engine/cil/product_checks.h"

// True with the cursor on the product and the flag cleared; false with the
// flag set (and the engine's "unknown product" report under the context).
inline bool kv_OpenProduct(const char* context, std::string_view product, CilCursor& cursor, int& flag) {
  cursor.SetFollowPaths(0);
  flag = cmd_FindProduct(context, product, cursor, false) == 0 ? 0 : 1;
  return flag == 0;
}
