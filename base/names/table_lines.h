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
#pragma once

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
