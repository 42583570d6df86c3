// Byte-level Latin-1 helpers shared by the text functions of this folder.
#pragma once

#include <string_view>

// A-Z, 0xC0 to 0xD6 and 0xD8 to 0xDE to lower case (0xD7 stays).
inline unsigned char latin1_Lower(unsigned char c) {
  if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xDE)) return c + 0x20;
  return c;
}

// The byte as the comparison ignoring case folds it: lower case, with
// a-umlaut and a-ring swapped so that a-ring sorts first, as the Nordic
// alphabets order them.
inline unsigned char latin1_CompareFold(unsigned char c) {
  c = latin1_Lower(c);
  if (c == 0xE4) return 0xE5;
  if (c == 0xE5) return 0xE4;
  return c;
}

// a-z, 0xE0 to 0xF6 and 0xF8 to 0xFE to upper case (0xDF, 0xF7, 0xFF stay).
inline unsigned char latin1_Upper(unsigned char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xF6) || (c >= 0xF8 && c <= 0xFE)) return c - 0x20;
  return c;
}

// A NUL-terminated text given as a view ends at its first NUL.
template <class Char>
std::basic_string_view<Char> text_ClipAtNul(std::basic_string_view<Char> text) {
  auto nul = text.find(Char{});
  return nul == std::basic_string_view<Char>::npos ? text : text.substr(0, nul);
}
