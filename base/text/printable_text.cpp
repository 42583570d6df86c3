#include "base/text/printable_text.h"

#include <cstdio>

#include "base/text/wchar.h"

namespace {

bool IsControl(unsigned character) { return character < 0x20 || character == 0x7F; }

void AppendByte(std::string& shown, char c) {
  const auto byte = static_cast<unsigned char>(c);
  if (!IsControl(byte) || c == '\t' || c == '\n') {
    shown += c;
    return;
  }
  char code[5];
  std::snprintf(code, sizeof code, "\\x%02X", byte);
  shown += code;
}

}  // namespace

std::string msg_Printable(std::string_view text, bool keep_escapes) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A code byte of NUL would end a window's text there: such an escape
    // is never drawn.
    if (keep_escapes && text[i] == kEscapeByte && text.size() - i >= 3 && text[i + 1] != '\0' && text[i + 2] != '\0') {
      const unsigned code = (static_cast<unsigned char>(text[i + 1]) << 8) | static_cast<unsigned char>(text[i + 2]);
      // Only the codes of Latin-1 and the private-use characters are taken
      // for a character: an ESC before other bytes is most likely a
      // terminal's control sequence ("\x1B[31m"), shown as such.
      const unsigned high = code >> 8;
      const bool own = high == 0x00 || high == 0x62 || high == 0x73 || high == 0x78;
      const char16_t drawn = wchar_FromEscapeCode(code);
      if (own && !IsControl(drawn)) {
        shown.append(text.substr(i, 3));
        i += 2;
        continue;
      }
    }
    AppendByte(shown, text[i]);
  }
  return shown;
}
