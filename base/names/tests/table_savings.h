// The ways a mount table of three lines is found saved, for the tests that
// run each program on each of them: marks before a line (as tables put
// together from files an editor saved carry them), CR line ends, and UTF-16
// in both byte orders with its mark.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace namestest {

inline const std::string kUtf8Mark = "\xEF\xBB\xBF";

struct TableSaving {
  const char* what;
  std::vector<std::string> before;  // what comes before each line
  std::vector<std::string> ends;
  int utf16;  // 0, or 1 for FF FE, 2 for FE FF
};

inline std::vector<TableSaving> TableSavings() {
  const std::string& mark = kUtf8Mark;
  return {
      {"a mark at the start of line 2", {"", mark, ""}, {"\n", "\n", "\n"}, 0},
      {"a doubled mark", {mark + mark, "", ""}, {"\r\n", "\r\n", ""}, 0},
      {"CR line ends", {"", "", ""}, {"\r", "\r", "\r"}, 0},
      {"marks and CR line ends", {mark, mark, ""}, {"\r", "\r", ""}, 0},
      {"UTF-16", {"", "", ""}, {"\r\n", "\r\n", "\r\n"}, 1},
      {"UTF-16 swapped, CR line ends, a mark at line 2", {"", mark, ""}, {"\r", "\r", "\r"}, 2},
  };
}

// The bytes of `table` (ASCII but for UTF-8 marks) saved as `saving` says:
// as it is, or UTF-16 with its mark in front, each byte a unit and each
// mark U+FEFF.
inline std::string SavedTable(const std::string& table, const TableSaving& saving) {
  if (saving.utf16 == 0) return table;
  std::string units = saving.utf16 == 1 ? "\xFF\xFE" : "\xFE\xFF";
  for (std::size_t i = 0; i < table.size(); ++i) {
    const bool is_mark = table.compare(i, kUtf8Mark.size(), kUtf8Mark) == 0;
    const std::string unit = is_mark ? std::string("\xFE\xFF") : std::string(1, '\0') + table[i];
    units += saving.utf16 == 1 ? std::string{unit[1], unit[0]} : unit;
    if (is_mark) i += kUtf8Mark.size() - 1;
  }
  return units;
}

}  // namespace namestest
