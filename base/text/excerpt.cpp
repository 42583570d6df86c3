/*
 * Quotes outside text for messages; the limit counts input bytes, so control names can make the
 * result longer than that.
 */
#include "base/text/excerpt.h"

#include "base/text/cstr.h"

std::string cstr_Shortened(std::string_view text, std::size_t limit) {
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < limit; ++i) {
    if (const char* name = cstr_ControlName(static_cast<unsigned char>(text[i]))) {
      out += name;
    } else {
      out += text[i];
    }
  }
  if (text.size() > limit) out += "...";
  return out;
}

std::string cstr_Excerpt(std::string_view text, std::size_t limit) {
  std::string shortened = cstr_Shortened(text, limit);
  bool cut = text.size() > limit;
  // The dots come off here to go back on after the closing quote.
  if (cut) shortened.resize(shortened.size() - 3);
  return "\"" + shortened + "\"" + (cut ? "..." : "");
}
