#include "base/names/table_lines.h"

#include <algorithm>

#include "base/sys/encodings.h"
#include "base/sys/sys_path.h"
#include "base/text/wstring.h"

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

int names_Utf16Mark(std::string_view start) {
  if (start.starts_with("\xFF\xFE")) return ENC_UTF16;
  if (start.starts_with("\xFE\xFF")) return ENC_UTF16_SWAPPED;
  return 0;
}

std::u16string names_Utf16Units(std::string_view bytes, int encoding) {
  const bool little = encoding != ENC_UTF16_SWAPPED;
  std::u16string units;
  units.reserve(bytes.size() / 2);
  for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
    const auto first = static_cast<unsigned char>(bytes[i]);
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    units += static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second);
  }
  return units;
}

int names_WideTableText(std::u16string_view line, std::string& text, char16_t& alone) {
  text.clear();
  alone = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char16_t unit = line[i];
    if (unit < 0xD800 || unit >= 0xE000) continue;
    if (unit < 0xDC00 && i + 1 < line.size() && line[i + 1] >= 0xDC00 && line[i + 1] < 0xE000) {
      ++i;
      continue;
    }
    alone = unit;
    return -1;
  }
  // Through UTF-8, the one way from characters to the escapes the names
  // typed become: a table's entry then matches the name byte for byte.
  text = sys_FromUtf8Name(wstr_ToUtf8(WString::FromWide(line)));
  return 0;
}
