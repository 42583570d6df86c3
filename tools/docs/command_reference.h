// The command reference page: one line per row of the command table, in the
// table's order, each with the row's usage, a sentence and an example from
// the sentence file, which holds "words | sentence | example" lines ('#'
// starts a comment line); the example is a line as typed at the prompt. The words are the row's name, or "set flags" for the
// unnamed row that the grammar reaches by those words.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct CommandSentence {
  std::string words;
  std::string sentence;
  std::string example;
};

// The words that call a row of the command table.
std::string cmdref_Words(int row);
// The page's line of a row: "| `words usage` | sentence | `example` |".
std::string cmdref_Line(int row, std::string_view sentence, std::string_view example);
// One line of the sentence file in its three parts; false when it has fewer.
bool cmdref_SplitLine(std::string_view line, CommandSentence& out);
// The page from the sentence file's text; problems (a row without a
// sentence, a sentence for no row, a malformed line) go to errors, and the
// page is empty when there are any.
std::string cmdref_Page(std::string_view sentences, std::vector<std::string>& errors);
