// The character classes of the parser and the expression scanner. They are
// fixed ASCII sets, not the C library's: the current locale must not change
// what a pattern or an expression means.
#pragma once

// Blank, tab, newline, vertical tab, form feed, carriage return.
inline bool parse_IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

inline bool parse_IsDigit(char c) { return c >= '0' && c <= '9'; }

inline bool parse_IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// A character that may follow the first one of a name.
inline bool parse_IsNameChar(char c) { return parse_IsLetter(c) || parse_IsDigit(c) || c == '_' || c == '$'; }
