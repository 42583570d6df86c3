// The table-driven parser engine.
//
// Life of a Parser: Init once with a table (constant data, see
// parser_table.h), then Parse any number of texts. Each Parse empties the
// item list and runs state 1. After a successful Parse the items stay until
// the next Parse: the caller walks them from index 0 until AtEnd and may take
// an item's text (TakeText) or expression tree (ItemValue); what it does not
// take is released by the next Parse or when the parser goes away. After a
// failed Parse the items are gone and ReportError shows where it failed.
//
// The engine is deterministic and does not backtrack: the transitions of a
// state are tried in table order and the first match is taken. Only the
// sub-state kinds SUBEXPR and LOOKAHEAD undo what a failed sub-run consumed.
// The engine itself reports nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/expr/expr_node.h"
#include "base/expr/expr_parser.h"
#include "base/parse/parser_table.h"

// The value of a DECIMAL item's text (an optional sign and digits); values
// beyond an int are held at its limits.
int parser_DecimalValue(std::string_view digits);

// One recorded match.
struct ParserItem {
  int action = 0;
  int tag = 0;
  int kind = 0;  // the token kind; FILENAME items carry EXPR_TOK_C
  bool hasText = false;
  std::string text;
  ExprPtr value;  // EXPR and FILENAME
  float real = 0;  // REAL
};

class Parser {
 public:
  // Stores the flags and the table. With foldCase keywords also match in
  // lower case; with skipBlanks every state skips white space first.
  void Init(bool foldCase, bool skipBlanks, std::span<parsstate_t> table);
  // Whether the texts parsed are in the system's escaped 8-bit form (a
  // command line, a script's line): then an escape is one character, and
  // its code bytes never end a word or a quoted text. A program's own
  // arguments, as the kernel gave them, are not (off by default).
  void ReadEscapes(bool on) { readEscapes_ = on; }

  // Parses `text` from `pos`. 0 on success with `pos` just after the match;
  // otherwise the error code of the state that failed furthest in (never 0),
  // with `pos` set to that position and no items.
  int Parse(std::string_view text, std::size_t& pos);

  // Reports the input of the last failed parse with "??" at the error
  // position (" ??" appended when it lies at the end), as an error.
  void ReportError() const;
  // The text that ReportError reports.
  std::string ErrorText() const;
  std::size_t ErrorPos() const { return errorPos_; }
  int ErrorCode() const { return errorCode_; }

  std::size_t ItemCount() const { return itemCount_; }
  int AtEnd(std::size_t index) const { return index >= itemCount_; }
  int ItemCode(std::size_t index) const { return Item(index).action; }
  int ItemTag(std::size_t index) const { return Item(index).tag; }
  int ItemKind(std::size_t index) const { return Item(index).kind; }
  bool ItemHasText(std::size_t index) const { return Item(index).hasText; }
  // Moves the item's text out to the caller.
  std::string TakeText(std::size_t index);
  // Hands the item's expression tree to the caller.
  ExprPtr ItemValue(std::size_t index);
  float ItemReal(std::size_t index) const { return Item(index).real; }

  // Sub-runs nest at most this deep, so that a recursive grammar on hostile
  // input fails instead of exhausting the stack.
  static constexpr int kMaxDepth = 500;

 private:
  using Matcher = bool (Parser::*)(const ParserTransRow&);
  static const Matcher kMatchers[16];

  const ParserItem& Item(std::size_t index) const;
  ParserItem* Record(const ParserTransRow& trans, int kind);
  void DropItems(std::size_t count);
  bool RunChain(std::int32_t state);
  bool AtInputEnd() const { return pos_ >= text_.size(); }

  bool MatchNever(const ParserTransRow&);
  bool MatchAny(const ParserTransRow&);
  bool MatchAscii(const ParserTransRow&);
  bool MatchChar(const ParserTransRow&);
  bool MatchConfstr(const ParserTransRow&);
  bool MatchDecimal(const ParserTransRow&);
  bool MatchEos(const ParserTransRow&);
  bool MatchExpr(const ParserTransRow&);
  bool MatchFilename(const ParserTransRow&);
  bool MatchKeyword(const ParserTransRow&);
  bool MatchLambda(const ParserTransRow&);
  bool MatchLookahead(const ParserTransRow&);
  bool MatchReal(const ParserTransRow&);
  bool MatchSubexpr(const ParserTransRow&);
  bool MatchSymbol(const ParserTransRow&);
  bool MatchTodelim(const ParserTransRow&);

  // A quoted text: start and stop characters, a doubled stop for one stop.
  bool MatchDelimited(char start, char stop, std::string& content);

  std::span<parsstate_t> table_;
  bool foldCase_ = false;
  bool skipBlanks_ = false;
  std::string_view text_;
  // The input as characters (escaped_text.h) when it is read with escapes:
  // what matchers that look for a delimiter search, so that a code byte of
  // an escape never ends a word.
  std::string_view chars_;
  std::string masked_;
  bool readEscapes_ = false;
  std::size_t pos_ = 0;
  // Slots are reused from parse to parse so that their texts keep their
  // capacity; itemCount_ of them are live.
  std::vector<ParserItem> items_;
  std::size_t itemCount_ = 0;
  std::size_t errorPos_ = 0;
  int errorCode_ = 0;
  int depth_ = 0;
  std::string failedInput_;
  std::string scratch_;
  ExprParser exprParser_;
};
