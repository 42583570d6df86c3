// The command reference page: one line per row of the command table, in the
// table's order, each with the row's usage and a sentence from the
// sentence file, which holds "words | sentence" lines ('#' starts a
// comment line). The words are the row's name, or "set flags" for the
// unnamed row that the grammar reaches by those words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The words that call a row of the command table.
std::string cmdref_Words(int row);
// The page's line of a row: "| `words usage` | sentence |".
std::string cmdref_Line(int row, std::string_view sentence);
// The page from the sentence file's text; problems (a row without a
// sentence, a sentence for no row, a malformed line) go to errors, and the
// page is empty when there are any.
std::string cmdref_Page(std::string_view sentences, std::vector<std::string>& errors);
