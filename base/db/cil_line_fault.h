// Why the list check refused a line of a list, in words that let a user
// mend it by hand: what its record breaks (the field and the character, or
// the shape it lacks), or what the list around it makes of it (a record it
// holds already, a record out of its place).
//
// Worked out only after a refusal: the check itself keeps no reasons, as it
// reads every list of every command.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/db/cil_list_kind.h"

// The reason for the line at `at` in `records` (the lines after a list's
// header, each ending in '\n'), the line cil_FirstRefusedLine refused in a
// list of that kind. An earlier line it names is counted from `first_line`,
// the number of the records' first line in their file.
std::string cil_RefusedLineFault(std::string_view records, std::size_t at, CilListKind list,
                                 std::size_t first_line);
