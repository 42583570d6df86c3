#include "toolkit/windows/tk_text.h"

#include "base/text/wchar.h"

// The same reading as WString's: the text ends at its first NUL, an escape
// (kEscapeByte and two bytes of code) is one character, a cut escape at
// the end is dropped, and a character that decodes to NUL ends the text.
void tk_WidenInto(std::string_view escaped, std::u16string& out) {
  escaped = escaped.substr(0, escaped.find('\0'));
  out.resize(escaped.size());
  char16_t* unit = out.data();
  for (size_t i = 0; i < escaped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(escaped[i]);
    if (byte != static_cast<unsigned char>(kEscapeByte)) {
      *unit++ = byte;
      continue;
    }
    if (escaped.size() - i < 3) break;
    const unsigned code =
        (static_cast<unsigned char>(escaped[i + 1]) << 8) | static_cast<unsigned char>(escaped[i + 2]);
    const char16_t decoded = wchar_FromEscapeCode(code);
    if (decoded == u'\0') break;
    *unit++ = decoded;
    i += 2;
  }
  out.resize(static_cast<size_t>(unit - out.data()));
}

std::u16string tk_Widen(std::string_view escaped) {
  std::u16string wide;
  tk_WidenInto(escaped, wide);
  return wide;
}
