// The ways a mount table of three lines is found saved, for the tests that
// run each program on each of them: marks before a line (as tables put
// together from files an editor saved carry them), CR line ends, and UTF-16
// in both byte orders with its mark. The tests' names hold a Cyrillic, a
// CJK and an emoji character: every saving carries each of them whole.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace namestest {

inline const std::string kUtf8Mark = "\xEF\xBB\xBF";

// Three names for the entries, in UTF-8: a Cyrillic, a CJK and an emoji one
// (beyond U+FFFF: a surrogate pair in UTF-16).
inline const std::vector<std::string> kTableNames = {"Русь", "中文", "\xF0\x9F\x98\x80"};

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

// The bytes of `table` (UTF-8, its marks among it) saved as `saving` says:
// as it is, or UTF-16 with its mark in front, each character a unit or,
// beyond U+FFFF, a surrogate pair, and each mark U+FEFF.
inline std::string SavedTable(const std::string& table, const TableSaving& saving) {
  if (saving.utf16 == 0) return table;
  std::string units = saving.utf16 == 1 ? "\xFF\xFE" : "\xFE\xFF";
  auto add = [&](unsigned unit) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    units += saving.utf16 == 1 ? std::string{low, high} : std::string{high, low};
  };
  for (std::size_t i = 0; i < table.size();) {
    const auto lead = static_cast<unsigned char>(table[i]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    unsigned code = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (std::size_t k = 1; k < length; ++k) code = (code << 6) | (static_cast<unsigned char>(table[i + k]) & 0x3F);
    i += length;
    if (code < 0x10000) {
      add(code);
    } else {
      add(0xD800 + ((code - 0x10000) >> 10));
      add(0xDC00 + ((code - 0x10000) & 0x3FF));
    }
  }
  return units;
}

}  // namespace namestest
