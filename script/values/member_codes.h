// The named member codes: the codes all object classes share, and the
// compile-time checks that tie a class's member codes to its table rows.
//
// Every table of script-class members is made from one list per class (a
// .def file, see member_list.inc) that gives each member its name, code and
// types on one line, so the enum and the rows cannot drift apart. The codes
// are written out because compiled scripts hold them; these checks run in a
// static_assert after each table, so a code repeated or skipped in a list
// fails the build instead of sending a call to another member.
#pragma once

#include <array>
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
