/*
 * Works out the successors of a revision text from the pattern of its tokens. The constructor's
 * Parse cuts the text once and counts numbers, words and dots; NextRevisions then tries the two
 * special three-token shapes before the general rules for a last number and for anything else, so
 * the order of its tests matters.
 */
#include "script/builtins/revision_text.h"

#include <limits>

#include "base/text/cstr.h"

namespace {

// Plain ASCII ranges keep the locale out of it; bytes above 127 match neither test and become
// separators.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// A digit run beyond the 64-bit range stays at the largest value instead of
// wrapping to a negative revision.
std::int64_t ReadNumber(std::string_view digits) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (char c : digits) {
    int digit = c - '0';
    // Tested before multiplying, because signed overflow is undefined. After 922337203685477580, a
    // digit 7 still fits and gives exactly the largest value, while 8 is caught here.
    if (value > (kMax - digit) / 10) return kMax;
    value = value * 10 + digit;
  }
  return value;
}

// The successor of a number; the largest value has none and stays.
std::int64_t Next(std::int64_t value) {
  return value == std::numeric_limits<std::int64_t>::max() ? value : value + 1;
}

}  // namespace

void RevisionText::Parse(std::string_view text) {
  std::size_t i = 0;
  // Runs are taken whole, so two number tokens or two word tokens never stand side by side;
  // NextRevisions relies on this.
  while (i < text.size()) {
    std::size_t start = i;
    if (IsDigit(text[i])) {
      while (i < text.size() && IsDigit(text[i])) ++i;
      tokens_.push_back({Kind::kNumber, ReadNumber(text.substr(start, i - start)), {}});
      ++numbers_;
    } else if (IsLetter(text[i])) {
      while (i < text.size() && IsLetter(text[i])) ++i;
      tokens_.push_back({Kind::kWord, 0, std::string(text.substr(start, i - start))});
      ++words_;
    } else {
      ++i;
      tokens_.push_back({Kind::kSeparator, 0, std::string(1, text[start])});
      if (text[start] == '.') ++dots_;
    }
  }
}

std::string RevisionText::Join(std::size_t from, std::size_t to) const {
  std::string out;
  for (std::size_t i = from; i < to && i < tokens_.size(); ++i) {
    const Token& token = tokens_[i];
    out += token.kind == Kind::kNumber ? std::to_string(token.value) : token.text;
  }
  return out;
}

void RevisionText::NextRevisions(std::vector<std::string>& out) const {
  out.clear();
  if (tokens_.empty()) return;
  const std::size_t count = tokens_.size();
  const Token& last = tokens_.back();
  // Two numbers cannot be neighbours, so the dot must be in the middle. '1.9' gives '1.10' and
  // '2.0'.
  if (count == 3 && numbers_ == 2 && dots_ == 1) {
    // N.M: the next minor and the next major revision.
    std::int64_t major = tokens_[0].value;
    std::int64_t minor = tokens_[2].value;
    out.push_back(std::to_string(major) + "." + std::to_string(Next(minor)));
    out.push_back(std::to_string(Next(major)) + ".0");
    return;
  }
  // Likewise the number must stand between the words.
  if (count == 3 && words_ == 2 && numbers_ == 1) {
    // word number word: the last word counts on in its last letter.
    std::string word = last.text;
    char letter = word.back();
    bool upper = letter >= 'A' && letter <= 'Z';
    word.pop_back();
    // There is no letter after Z, so the word grows: 'R5Z' gives 'R5AA' and 'R5z' gives 'R5aa'.
    if (letter == 'Z' || letter == 'z') {
      word += "aa";
    } else {
      word += static_cast<char>(letter + 1);
    }
    // The case of the last letter decides for the whole last word: 'R5aB' gives 'R5AC'.
    if (upper) cstr_ToUpper(word);
    out.push_back(Join(0, count - 1) + word);
    return;
  }
  if (last.kind == Kind::kNumber) {
    out.push_back(Join(0, count - 1) + std::to_string(Next(last.value)));
    return;
  }
  out.push_back(Join(0, count) + "_1");
}
