/*
 * Thin calls onto CilLocationList, which turn its 0 or -1 into 1 or 0 and choose between a
 * cursor's path and its list.
 */
#include "base/db/cil_lookups.h"

#include <optional>

#include "base/db/cil_cursor.h"
#include "base/db/cil_location.h"

int cil_GetPath(const CilLocationList& list, std::string_view name, std::string& out) {
  out.clear();
  return list.Lookup(name, &out, nullptr) == 0 ? 1 : 0;
}

void cil_GroupPath(const CilCursor& cursor, std::string_view name, std::string& out) {
  out = cursor.GroupPath();
  if (out.empty()) cil_GetPath(cursor.OwnLocations(), name, out);
}

void cil_SetProductDirectory(std::string_view name, std::string_view directory) {
  // Unlike an empty path, nullopt makes Set keep the old one.
  cil_Locations().Set(name, std::nullopt, directory);
}
