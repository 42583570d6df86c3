// The buffered token stream between the lexer and the parser.
//
// Life of a stream: Open on the line source of one script, used by one
// parse, closed after it. Scanned tokens are appended to a buffer; the
// parser moves a cursor over them, marks it and restores it when an
// alternative fails, and commits after every complete declaration or
// statement, which releases the tokens before the cursor. So the buffer
// holds the tokens of the construct being parsed plus a bounded read-ahead
// (50 to 100 tokens between statements, 200 to 300 before an expression).
//
// Positions (Mark, Restore, the token a parse error names) are absolute
// token numbers that stay valid until the token is released.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "base/expr/expr_node.h"
#include "base/expr/expr_parser.h"
#include "script/lexing/script_lexer.h"

class ScriptTokenStream {
 public:
  using Position = std::size_t;

  ScriptTokenStream();
  int Open(ScriptLineSource* source);
  int Close();

  // The token at the cursor after skipping glue; Next moves past it.
  const ScriptToken& Next();
  const ScriptToken& Peek();
  // The position of the token Peek would give (glue skipped).
  Position PeekPosition();
  Position Mark() const { return cursor_; }
  void Restore(Position mark);

  void Fill(std::size_t low, std::size_t high);
  void FillDefault();
  void Ensure(std::size_t n);
  // Releases every token before the cursor, then reads ahead again.
  void Commit();
  void ReleaseBefore(Position position);

  // Reads the run of expression tokens at the cursor with the expression
  // parser (symbol syntax, dotted names). On success the cursor moves past
  // the run and the tree is returned; otherwise null and the cursor stays.
  ExprPtr ParseExpression();
  // After a ParseExpression that gave none: a limit of the expression
  // parser (nesting, operators) stopped it.
  bool ExpressionOverLimit() const { return expression_over_limit_; }

  const ScriptToken& At(Position position) const;
  bool Holds(Position position) const {
    return position >= first_ && position < first_ + tokens_.size();
  }
  // The tokens of the token's line around it with "??" before the token.
  std::string ErrorContext(Position position) const;
  std::size_t Buffered() const { return tokens_.size(); }

 private:
  // Scans one more token into the buffer (coalescing glue); false at the end.
  bool ScanOne();
  void SkipGlue();

  ScriptLexer lexer_;
  ExprParser expr_parser_;
  std::deque<ScriptToken> tokens_;
  Position first_ = 0;   // absolute number of tokens_.front()
  Position cursor_ = 0;  // absolute
  bool ended_ = false;
  bool last_was_glue_ = false;
  bool expression_over_limit_ = false;
};
