#include "base/names/table_lines.h"

#include <algorithm>

namespace {

template <class Char>
constexpr std::basic_string_view<Char> kMark;
template <>
constexpr std::basic_string_view<char> kMark<char> = "\xEF\xBB\xBF";
template <>
constexpr std::basic_string_view<char16_t> kMark<char16_t> = u"\uFEFF";

}  // namespace

template <class Char>
void names_CutTableLine(std::basic_string_view<Char>& rest, std::basic_string_view<Char>& line,
                        std::basic_string_view<Char>& end) {
  // The CR is looked for only before the LF, so that each byte is looked
  // at twice at most, whatever the number of lines; a table's line is
  // usually without one, which the search passes at the speed of memchr.
  std::size_t stop = std::min(rest.find(Char('\n')), rest.size());
  stop = std::min(rest.substr(0, stop).find(Char('\r')), stop);
  std::size_t after = stop;
  if (stop < rest.size()) {
    after = stop + 1;
    if (rest[stop] == Char('\r') && after < rest.size() && rest[after] == Char('\n')) ++after;
  }
  line = rest.substr(0, stop);
  end = rest.substr(stop, after - stop);
  rest.remove_prefix(after);
}

template <class Char>
void names_DropLineMarks(std::basic_string_view<Char>& line) {
  while (line.starts_with(kMark<Char>)) line.remove_prefix(kMark<Char>.size());
}

template void names_CutTableLine<char>(std::string_view&, std::string_view&, std::string_view&);
template void names_CutTableLine<char16_t>(std::u16string_view&, std::u16string_view&, std::u16string_view&);
template void names_DropLineMarks<char>(std::string_view&);
template void names_DropLineMarks<char16_t>(std::u16string_view&);
