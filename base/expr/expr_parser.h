// The expression parser: text to expression trees.
//
// Two syntaxes share one scanner: the keyword syntax (AND, OR, NOT, DIV,
// MOD, TRUE, FALSE; strings in single quotes) that grammar tables and
// settings files use, and the symbol syntax (&&, ||, !, ==, !=; strings in
// single or double quotes; TRUE and FALSE are names) that scripts use,
// usually with dotted names. A parser is constructed in the keyword syntax,
// switched once, and reused for any number of texts; it keeps no tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/expr/expr_node.h"

// Scanner token codes beyond the operator codes of ExprOp.
enum ExprToken : int {
  TOK_END = 0,  // end of text, or no valid token
  TOK_INTEGER = 18,
  TOK_REAL = 19,
  TOK_STRING = 20,
  TOK_TRUE = 21,
  TOK_FALSE = 22,
  TOK_NAME = 23,
  TOK_LPAREN = 24,
  TOK_RPAREN = 25,
  TOK_COMMA = 26,
  TOK_LBRACKET = 27,
  TOK_RBRACKET = 28,
};

class ExprParser {
 public:
  void SetCSyntax(bool flag) { cSyntax_ = flag; }
  void SetDottedNames(bool flag) { dottedNames_ = flag; }

  // Parses one expression of `text` from `pos`. On success returns the tree
  // (the caller owns it) and sets `pos` just after the expression's last
  // character; otherwise returns none and leaves `pos` alone. Parentheses
  // and unary operators nest at most kMaxNesting deep and an expression
  // holds at most kMaxOperators binary operators, so that hostile input
  // cannot exhaust the stack here or in the walks over the tree.
  ExprPtr Parse(std::string_view text, std::size_t& pos);
  // After a Parse that gave none: whether a limit stopped it (too deep or
  // too many operators) rather than the text's form.
  bool OverLimit() const { return over_limit_; }

  static constexpr int kMaxNesting = 200;
  static constexpr int kMaxOperators = 4096;

 private:
  void Scan();
  // Notes a limit exceeded; answers `exceeded`.
  bool TooMany(bool exceeded) {
    over_limit_ = over_limit_ || exceeded;
    return exceeded;
  }
  bool ScanNumber();
  bool ScanString(char quote);
  int ScanKeyword();
  ExprPtr Comparison();
  ExprPtr Sum();
  ExprPtr Term();
  ExprPtr Factor();
  ExprPtr NameFactor();

  bool cSyntax_ = false;
  bool dottedNames_ = false;
  std::string_view text_;
  std::size_t pos_ = 0;
  std::size_t tokenStart_ = 0;
  int token_ = TOK_END;
  std::int32_t integer_ = 0;
  float real_ = 0;
  std::string_view tokenText_;  // name or string; may point into stringBuffer_
  std::string stringBuffer_;    // a string whose doubled quotes were made single
  int depth_ = 0;
  int operators_ = 0;
  bool over_limit_ = false;
};
