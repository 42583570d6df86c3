// Looking for characters in escaped 8-bit text (see base/text/wchar.h).
//
// A character outside Latin-1 is ESC and two code bytes, and those bytes may
// be any bytes: U+042F is ESC 0x04 0x2F, U+5C71 is ESC 0x5C 0x71, U+043A is
// ESC 0x04 0x3A. A name rule that looks for '/', '\\', ':', '.' or any other
// character must see characters, never a code byte, or a name in Cyrillic
// or Chinese is cut where it has no separator. An ESC that has not its two
// code bytes after it is a character of its own.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text/wchar.h"

// Whether the text holds an escape at all (most names do not).
bool esc_HasEscape(std::string_view text);

// The text with the two code bytes of every escape replaced by ESC: the same
// length, each character at its own position, so that a search in it finds
// characters only and its positions serve for the text itself.
std::string esc_Masked(std::string_view text);

// The length of the character at `pos`: 3 for an escape, else 1. A loop
// that steps by it never stops on a code byte.
inline size_t esc_CharLength(std::string_view text, size_t pos) {
  return text[pos] == kEscapeByte && pos + 2 < text.size() ? 3 : 1;
}

// Replaces every character `from` by `to`, leaving escapes alone.
void esc_Replace(std::string& text, char from, char to);

