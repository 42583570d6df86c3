// Small look-ups on where products were found, for the graphical client:
// the path of a product in a location list, a cursor's group path with
// that fallback, and the process-wide cache's directory of a product.
#pragma once

#include <string>
#include <string_view>

class CilCursor;
class CilLocationList;

// Empties out; copies the path of the first entry whose name equals name
// ignoring case: 1, else 0.
int cil_GetPath(const CilLocationList& list, std::string_view name, std::string& out);
// The cursor's current group path; when that is empty, the path of the
// name in the cursor's own location list (empty when absent).
void cil_GroupPath(const CilCursor& cursor, std::string_view name, std::string& out);
// Sets where a product lies in the process-wide cache, keeping the group
// path it was found under.
void cil_SetProductDirectory(std::string_view name, std::string_view directory);
