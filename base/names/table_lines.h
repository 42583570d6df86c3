// How every reader of a mount table cuts it into lines and what it takes
// as no part of a line's names. The programs that map names through the
// tables (fensil, kivrasto, every other) and porwick, which edits them,
// read the same lines with the same numbers, so that an entry one of them
// applies is the entry the others list, delete and name in a warning.
//
// A line ends at LF, at CR LF, or at a CR alone: editors of old saved
// tables with CR line ends only, and each of those lines is an entry of its
// own, not the trailing text of the first. A byte-order mark at the start
// of a line is dropped, however many stand there: besides the one an editor
// puts at the start of the file, a table put together from several such
// files carries one at the start of each part. A mark further in is a
// character of a name (U+FEFF), as in a name typed with one.
//
// The same rule serves an 8-bit table (its bytes: the mark is EF BB BF) and
// a UTF-16 one (its units: the mark is U+FEFF), whose lines the reader has
// decoded before it looks at them.
//
// A UTF-16 table is known by its mark alone (names_Utf16Mark), its bytes
// become units in one place (names_Utf16Units) and its lines text of the
// system's form in one other (names_WideTableText): the tables every
// program applies and the ones porwick lists and checks are the same.
#pragma once

#include <string>
#include <string_view>

// Takes the next line off `rest` and its line end ("\n", "\r\n", "\r" or
// empty for a last line without one). At the end of `rest` the line is
// empty: the caller stops once `rest` is empty.
template <class Char>
void names_CutTableLine(std::basic_string_view<Char>& rest, std::basic_string_view<Char>& line,
                        std::basic_string_view<Char>& end);

// Drops the byte-order marks `line` starts with.
template <class Char>
void names_DropLineMarks(std::basic_string_view<Char>& line);

// The encoding the first bytes of a table (or any text file) announce:
// ENC_UTF16 after the mark FF FE (little-endian units), ENC_UTF16_SWAPPED
// after FE FF (big-endian units), else 0: 8-bit text, read from its first
// byte.
int names_Utf16Mark(std::string_view start);

// The units of a UTF-16 file's bytes after the mark that
// names_Utf16Mark(bytes) gave as `encoding`, each as the number it is; an
// odd byte at the end is no unit.
std::u16string names_Utf16Units(std::string_view bytes, int encoding);

// A line of a UTF-16 table in the system's form: every character, one
// outside Latin-1 as its escape and one beyond U+FFFF (a surrogate pair) as
// the two escapes of its halves, so that the line's names are the ones
// typed under a UTF-8 locale (sys_FromNative). 0; or -1, `text` empty and
// `alone` the unit, when the line holds half of a surrogate pair without its
// other half, which is no character: no name could be read from the line.
int names_WideTableText(std::u16string_view line, std::string& text, char16_t& alone);
