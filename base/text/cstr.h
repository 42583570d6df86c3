// Plain functions on 8-bit texts: Latin-1 case folding and comparison (the
// compare that every name look-up of products, versions, documents and
// keywords uses), white space, editing, tokenising, wildcard matching, strict
// integer parsing and display helpers.
//
// Texts that an operation lengthens are std::string, so no caller has to
// guarantee room; read-only arguments are std::string_view (a view ends at
// its end, not at a NUL).
#pragma once

#include <string>
#include <string_view>

// --- Latin-1 case -----------------------------------------------------------

// a-z, 0xE0 to 0xF6 and 0xF8 to 0xFE upper-cased (0xDF, 0xF7, 0xFF stay).
char* cstr_ToUpper(char* text);
std::string& cstr_ToUpper(std::string& text);
// A-Z, 0xC0 to 0xD6 and 0xD8 to 0xDE lower-cased (0xD7 stays).
char* cstr_ToLower(char* text);
std::string& cstr_ToLower(std::string& text);
// A key under which texts equal ignoring case are equal (a lower-cased copy),
// for the hash tables of names.
std::string cstr_CaseKey(std::string_view text);

// 0 when equal ignoring case; a-ring sorts before a-umlaut. A text that ends
// first is below; otherwise the difference of the first differing folded
// bytes.
int cstr_CompareNoCase(std::string_view a, std::string_view b);
// The same over at most n positions; -1 or 1 when one text ends first.
int cstr_CompareNoCaseN(std::string_view a, std::string_view b, int n);
// The text with every byte folded as cstr_CompareNoCase folds it: two keys
// compared bytewise (as unsigned bytes, std::string's compare) are in the
// order cstr_CompareNoCase gives their texts. For sorting many texts.
std::string cstr_CompareKey(std::string_view text);
// The first position in text where pattern matches ignoring case; null when
// the pattern is empty, longer than the text or absent.
const char* cstr_FindNoCase(std::string_view text, std::string_view pattern);

// --- White space and editing ------------------------------------------------

// 1 for blank, form feed, newline, carriage return, tab, vertical tab and NUL.
int cstr_IsSpace(int c);
// Past the leading white space; a C text is never read past its terminator.
const char* cstr_SkipSpace(const char* text);
std::string_view cstr_SkipSpace(std::string_view text);
char* cstr_TrimRight(char* text);
std::string& cstr_TrimRight(std::string& text);
// Removes at most n characters at offset.
std::string& cstr_Delete(std::string& text, int offset, int n);
// Inserts insertion into text at offset (clipped to the end).
std::string& cstr_Insert(std::string_view insertion, std::string& text, int offset);
// Replaces every from by to from offset on; nothing for an offset outside.
void cstr_ReplaceChar(std::string& text, int offset, char from, char to);
// Replaces the first occurrence of old; returns the position just after the
// new text, or npos when old does not occur.
size_t cstr_ReplaceFirst(std::string& text, std::string_view old_text, std::string_view new_text);
std::string& cstr_Clear(std::string& buffer);

// --- Tokens -----------------------------------------------------------------

// Copies text up to its first delimiter into token; returns the rest from
// that delimiter on (the end when there is none), or null when the token
// holds a forbidden character.
const char* cstr_TakeToken(const char* text, std::string_view forbidden, std::string_view delimiters,
                           std::string& token);
// Tokeniser with one remembered position for the process: a null text goes
// on where the last call stopped. Unlike strtok, two delimiters in a row give
// an empty token. Delimiters found are overwritten with NUL in place.
char* cstr_Token(char* text, std::string_view delimiters);
// Forgets the remembered position; for tests.
void cstr_TokenResetForTests();

// --- Wildcards and numbers ----------------------------------------------------

// 1 when the whole text matches: "*" any run, "?" any one character, a
// backslash makes the next pattern character literal.
int cstr_WildMatch(std::string_view text, std::string_view pattern);
int cstr_Match(std::string_view text, std::string_view pattern);
int cstr_HasWildcard(std::string_view text);
// 1 with the value when the whole text is a decimal integer in the 32-bit
// range: an optional sign, no leading blank, no leading zero (but "0"),
// nothing after the digits. 0 otherwise, value unchanged.
int cstr_ToInt(std::string_view text, int& value);
// value with n decimals (1 to 9): "-" for a negative value, the integer
// part, ".", then exactly n digits.
std::string cstr_FormatFloat(float value, int n);

// --- Display ----------------------------------------------------------------

// The display name of a control byte ("<TAB>", "^A", "~B", ...); null for
// bytes that have a glyph (32 to 126 and 160 to 255).
const char* cstr_ControlName(unsigned char byte);
// Arguments 1 to count - 1 joined by single blanks.
std::string util_JoinArguments(int count, const char* const* arguments);

// A small set of at most 55 characters in the order of insertion.
class CharSet {
 public:
  static constexpr int kMaxSize = 55;
  // Appends c unless present or the set is full.
  void Add(char c);
  void Remove(char c);
  // Position from 1, searching from the end; 0 when absent.
  int Find(char c) const;
  int Length() const { return static_cast<int>(chars_.size()); }
  const std::string& Text() const { return chars_; }

 private:
  std::string chars_;
};
