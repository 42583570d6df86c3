/*
 * Scans a line buffer from left to right and refills it from the source once the position reaches
 * its end. NextToken settles blanks, line ends, comments and the end of input itself and hands the
 * rest to ScanWord, which tries the word tables first, then the token grammar, and leaves numbers
 * to ScanNumber. Whichever step takes text moves pos_ past it, and the next call resumes there.
 * Until Init supplies a source, the answer is EOF.
 */
#include "script/lexing/script_lexer.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "base/parse/parser_table.h"
#include "script/lexing/lex_tables.h"

namespace {

enum : std::int32_t { kItemString = 4, kItemSymbol = 5, kItemNumber = 6 };

#include "svx_token_table.inc"

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

ScriptLexer::ScriptLexer() {
  parser_.Init(false, true, svx_token_table);
  parser_.ReadEscapes(true);
}

// Resets the reading state but not the parser, whose grammar was loaded by the constructor, so one
// lexer can scan several scripts in turn.
void ScriptLexer::Init(ScriptLineSource* source) {
  source_ = source;
  line_.clear();
  pos_ = 0;
  line_count_ = 0;
  sequence_ = 0;
  ended_ = false;
}

int ScriptLexer::ReadLine() {
  if (ended_ || source_ == nullptr) return -2;
  int status = source_->NextLine(line_);
  if (status != 0) {
    line_.clear();
    // Latched, so a source that has ended or failed is not asked again.
    ended_ = true;
  }
  return status;
}

ScriptToken ScriptLexer::NextToken() {
  ScriptToken token;
  NextToken(token);
  return token;
}

void ScriptLexer::NextToken(ScriptToken& token) {
  // The caller may reuse the token, so values left from its last use are cleared before scanning.
  token.sequence = ++sequence_;
  token.code = 0;
  token.text.clear();
  token.real = 0.0F;
  for (;;) {
    token.line = line_count_;
    if (pos_ < line_.size() && IsBlank(line_[pos_])) {
      while (pos_ < line_.size() && IsBlank(line_[pos_])) ++pos_;
      token.kind = TK_GLUE;
      return;
    }
    if (pos_ >= line_.size()) {
      if (ended_ || ReadLine() != 0) {
        // The failed read left line_ empty, so with pos_ at 0 a later call comes back to this
        // branch and gives EOF again.
        pos_ = 0;
        token.kind = TK_EOF;
        return;
      }
      pos_ = 0;
      ++line_count_;
      if (line_count_ > 1) {
        token.kind = TK_GLUE;
        token.line = line_count_ - 1;
        return;
      }
      continue;
    }
    // Tested before ScanWord, which would read "//" as two DL_DIVIDE. Only the position moves, so
    // the commented line still gives its line-end glue.
    if (line_.compare(pos_, 2, "//") == 0) {
      pos_ = line_.size();
      continue;
    }
    ScanWord(token);
    return;
  }
}

void ScriptLexer::ScanWord(ScriptToken& token) {
  std::string_view rest = std::string_view(line_).substr(pos_);
  struct Family {
    LexTable table;
    bool whole_word;
    int kind;
  };
  // Delimiters also go before the grammar, so "-5" becomes DL_MINUS and then the int 5: a sign
  // does not reach ScanNumber.
  for (const Family& family : {Family{ReservedWords(), true, TK_RESERVED},
                               Family{DatatypeWords(), true, TK_DATATYPE},
                               Family{DelimiterWords(), false, TK_DELIMITER}}) {
    if (const LexWord* word = LexTable_Match(rest, family.table, family.whole_word)) {
      token.kind = family.kind;
      token.code = word->code;
      pos_ += word->text.size();
      return;
    }
  }
  std::size_t start = pos_;
  std::size_t end = pos_;
  if (parser_.Parse(line_, end) != 0) {
    Unknown(token, end);
    return;
  }
  switch (parser_.ItemCode(0)) {
    case kItemString:
      token.kind = TK_STRING;
      token.text = parser_.TakeText(0);
      pos_ = end;
      return;
    case kItemSymbol:
      token.kind = TK_IDENTIFIER;
      token.text = parser_.TakeText(0);
      pos_ = end;
      return;
    default:
      ScanNumber(token, start, end);
      return;
  }
}

void ScriptLexer::ScanNumber(ScriptToken& token, std::size_t start, std::size_t end) {
  std::string_view lexeme = std::string_view(line_).substr(start, end - start);
  pos_ = end;
  if (lexeme.find('.') == std::string_view::npos) {
    // A run of digits is read exactly; one beyond the 32-bit range is an
    // error, not a silently rounded number.
    std::int32_t value = 0;
    auto [last, error] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
    // 2147483648 sets the range error. The test of last refuses a lexeme that is only partly
    // digits.
    if (error != std::errc() || last != lexeme.data() + lexeme.size()) {
      Unknown(token, start);
      return;
    }
    token.kind = TK_INT;
    token.code = value;
    return;
  }
  // A number with a fraction is an int when it lies within 0.0001 of one
  // (3.00001 and "1." are ints), else a float.
  float value = 0.0F;
  auto [last, error] = std::from_chars(lexeme.data(), lexeme.data() + lexeme.size(), value);
  if (error != std::errc() || !std::isfinite(value)) {
    Unknown(token, start);
    return;
  }
  double rounded = std::round(static_cast<double>(value));
  // 2.5 rounds to 3, is 0.5 away and stays a float. A large float has no fraction left, so
  // 3000000000.0 counts as whole and is refused by the range test below instead of becoming a
  // float.
  if (std::fabs(static_cast<double>(value) - rounded) <= 0.0001) {
    // Must come before the cast: converting an out-of-range double to an integer is undefined.
    if (rounded > std::numeric_limits<std::int32_t>::max() ||
        rounded < std::numeric_limits<std::int32_t>::min()) {
      Unknown(token, start);
      return;
    }
    token.kind = TK_INT;
    token.code = static_cast<std::int32_t>(rounded);
    return;
  }
  token.kind = TK_FLOAT;
  token.real = value;
  token.text.assign(lexeme);
  (void)last;
}

void ScriptLexer::Unknown(ScriptToken& token, std::size_t position) {
  token.kind = TK_UNKNOWN;
  token.text = line_;
  token.code = static_cast<std::int32_t>(position);
  // Nothing more of this line can be read with certainty: go on with the
  // next line rather than stumbling over the same text again.
  pos_ = line_.size();
}
