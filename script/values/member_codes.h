// The named member codes: the codes all object classes share, and the
// compile-time checks that tie a class's member codes to its table rows.
//
// Every table of script-class members is written beside an enum of its
// codes, one enumerator per row in the row order, and each row names its
// code by that enumerator; the dispatchers switch on the same names. These
// checks run in a static_assert after each table, so a row added, dropped or
// moved without its code fails the build instead of sending a call to
// another member.
#pragma once

#include <cstddef>

#include "script/values/member_table.h"

// The codes every object class gives its first rows; the holders' common
// dispatch answers IsNull and SetNull for all of them.
namespace object_member {

enum Code : int {
  Constructor = 1,
  IsNull = 2,
  SetNull = 3,
};

}  // namespace object_member

// Row i has code i + 1: the rows follow the codes one by one.
consteval bool RowsInCodeOrder(MemberTable rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].code != static_cast<int>(i) + 1) return false;
  }
  return true;
}

// The pairs of rows that share a code (a member known by two names).
consteval int SharedCodes(MemberTable rows) {
  int shared = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t j = i + 1; j < rows.size(); ++j) {
      if (rows[i].code == rows[j].code) ++shared;
    }
  }
  return shared;
}

// For a table whose order is not its code order (the listing order of the
// class): the codes 1 to the row count each name exactly one row.
consteval bool CodesNameOneRowEach(MemberTable rows) {
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].code < 1 || rows[i].code > static_cast<int>(rows.size())) return false;
  }
  return SharedCodes(rows) == 0;
}
