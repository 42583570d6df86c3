// Revision numbering: the next revision texts after a given one, as the
// built-in AutoRevision answers them ('1.2' -> '1.3', '2.0'; 'R5E' -> 'R5F';
// '1.2.3' -> '1.2.4'; 'abc' -> 'abc_1').
//
// A text is cut into tokens: runs of digits (numbers, read in 64 bits, so
// they print without leading zeros), runs of ASCII letters (words) and
// single other characters (separators). A RevisionText lives for one
// question.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RevisionText {
 public:
  explicit RevisionText(std::string_view text) { Parse(text); }

  // The next revision texts (empty for an empty text).
  void NextRevisions(std::vector<std::string>& out) const;

 private:
  enum class Kind { kNumber, kWord, kSeparator };
  struct Token {
    Kind kind;
    std::int64_t value = 0;  // numbers
    std::string text;        // words and separators
  };

  void Parse(std::string_view text);
  // The printed forms of the tokens [from, to).
  std::string Join(std::size_t from, std::size_t to) const;

  std::vector<Token> tokens_;
  int numbers_ = 0;
  int words_ = 0;
  int dots_ = 0;
};
