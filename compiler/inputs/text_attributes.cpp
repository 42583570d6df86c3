/*
 * Copies internal text in a single pass, moving by whole units of one, two or three bytes so that
 * a unit's inner bytes are not tested as codes.
 */
#include "compiler/inputs/text_attributes.h"

namespace {
constexpr char kEsc = 27;
constexpr char kGs = 29;
constexpr char kUs = 31;
}  // namespace

std::string text_StripAttributes(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    char c = text[i];
    if (c == kGs || c == kUs) {
      i += 2;
    } else if (c == kEsc) {
      // A sequence cut short by the end of the text keeps the bytes it has.
      std::size_t end = i + 3 < text.size() ? i + 3 : text.size();
      out.append(text.substr(i, end - i));
      i = end;
    } else {
      out += c;
      ++i;
    }
  }
  return out;
}
