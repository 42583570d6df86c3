/*
 * Classifies and folds 16-bit characters by fixed ranges, and maps characters to two-byte escape
 * codes and back. The folds rest on the class tests, so changing a range also changes what is
 * folded. The two escape functions must be changed together, since each swaps the same three pairs
 * of high bytes.
 */
#include "base/text/wchar.h"

int wchar_IsUpper(char16_t c) {
  return (c >= u'A' && c <= u'Z') || (c >= 0xC0 && c <= 0xDE) || (c >= 0x391 && c <= 0x3AB);
}

int wchar_IsLower(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= 0xDF && c <= 0xF6) || (c >= 0xF8 && c <= 0xFF) ||
         (c >= 0x3AC && c <= 0x3CE);
}

char16_t wchar_ToLower(char16_t c) { return wchar_IsUpper(c) ? static_cast<char16_t>(c + 0x20) : c; }

char16_t wchar_ToUpper(char16_t c) {
  // Subtracting 0x20 would turn U+00FF into U+00DF, a different letter, and U+00DF into U+00BF, a
  // punctuation mark.
  if (c == 0xFF) return 0x178;
  if (c == 0xDF || !wchar_IsLower(c)) return c;
  return static_cast<char16_t>(c - 0x20);
}

int wchar_IsEscapeGlyph62(unsigned char low) {
  switch (low) {
    case 60: case 62: case 65: case 86: case 106: case 107: case 108: case 109:
    case 110: case 113: case 116: case 117: case 118: case 119: case 120:
      return 1;
    default:
      return 0;
  }
}

int wchar_IsEscapeCtl78(unsigned char low) { return low < 32 || low == 'x'; }

unsigned wchar_EscapeCode(char16_t c) {
  unsigned low = c & 0xFFu;
  // U+E041 gives 0x6241, and U+6241 gives 0xE041 in exchange, so the two never share a code.
  switch (c >> 8) {
    case 0x00: return low;
    case 0xE0: return 0x6200u | low;
    case 0xE1: return 0x7300u | low;
    case 0xE2: return 0x7800u | low;
    // The three high bytes the system's codes take are given to the
    // characters whose codes they took; every other character is its own
    // code, so that no name comes back as another.
    case 0x62: return 0xE000u | low;
    case 0x73: return 0xE100u | low;
    case 0x78: return 0xE200u | low;
    default: return c;
  }
}

// The low byte can decide too: 0x6241 gives U+E041, as 65 is listed, but 0x6242 gives U+0042.
// Likewise 0x7805 gives U+0005 and 0x7841 gives U+E241.
char16_t wchar_FromEscapeCode(unsigned code) {
  auto low = static_cast<unsigned char>(code & 0xFFu);
  switch (code >> 8) {
    case 0x00: return low;
    case 0x62: return wchar_IsEscapeGlyph62(low) ? static_cast<char16_t>(0xE000u | low) : low;
    case 0x73: return static_cast<char16_t>(0xE100u | low);
    case 0x78: return wchar_IsEscapeCtl78(low) ? low : static_cast<char16_t>(0xE200u | low);
    case 0xE0: return static_cast<char16_t>(0x6200u | low);
    case 0xE1: return static_cast<char16_t>(0x7300u | low);
    case 0xE2: return static_cast<char16_t>(0x7800u | low);
    default: return static_cast<char16_t>(code);
  }
}
