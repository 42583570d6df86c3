#include "script/lexing/token_stream.h"

#include "base/text/cstr.h"
#include "script/lexing/compile_messages.h"
#include "script/lexing/lex_tables.h"

ScriptTokenStream::ScriptTokenStream() {
  expr_parser_.SetCSyntax(true);
  expr_parser_.SetDottedNames(true);
}

int ScriptTokenStream::Open(ScriptLineSource* source) {
  lexer_.Init(source);
  tokens_.clear();
  first_ = 0;
  cursor_ = 0;
  ended_ = false;
  last_was_glue_ = false;
  FillDefault();
  return 0;
}

int ScriptTokenStream::Close() {
  first_ += tokens_.size();
  cursor_ = first_;
  tokens_.clear();
  ended_ = true;  // the line source may be gone: never read it again
  return 0;
}

bool ScriptTokenStream::ScanOne() {
  if (ended_) return false;
  ScriptToken token;
  for (;;) {
    lexer_.NextToken(token);
    // A glue right after a glue adds nothing: a blank line and the blanks
    // around it are one glue.
    if (token.kind == TK_GLUE && last_was_glue_) continue;
    break;
  }
  last_was_glue_ = token.kind == TK_GLUE;
  if (token.kind == TK_EOF) ended_ = true;
  tokens_.push_back(std::move(token));
  return true;
}

void ScriptTokenStream::Fill(std::size_t low, std::size_t high) {
  if (ended_ || tokens_.size() >= low) return;
  while (tokens_.size() < high && ScanOne() && !ended_) {
  }
}

void ScriptTokenStream::FillDefault() {
  Fill(50, 100);
  if (cursor_ < first_) cursor_ = first_;
}

void ScriptTokenStream::Ensure(std::size_t n) {
  Fill(tokens_.size() + n, tokens_.size() + n);
}

const ScriptToken& ScriptTokenStream::At(Position position) const {
  // Outside the buffer (after Close, or a released position) there is
  // nothing but the end.
  static const ScriptToken kEnd;
  return Holds(position) ? tokens_[position - first_] : kEnd;
}

void ScriptTokenStream::SkipGlue() {
  for (;;) {
    // A construct longer than the read-ahead reads on rather than running
    // off the buffer.
    if (cursor_ >= first_ + tokens_.size() && !ScanOne()) return;
    if (At(cursor_).kind != TK_GLUE) return;
    ++cursor_;
  }
}

const ScriptToken& ScriptTokenStream::Peek() {
  SkipGlue();
  return At(cursor_);
}

ScriptTokenStream::Position ScriptTokenStream::PeekPosition() {
  SkipGlue();
  return cursor_;
}

const ScriptToken& ScriptTokenStream::Next() {
  SkipGlue();
  const ScriptToken& token = At(cursor_);
  // The EOF token stays under the cursor: everything after the end is EOF.
  if (token.kind != TK_EOF) ++cursor_;
  return token;
}

void ScriptTokenStream::Restore(Position mark) {
  cursor_ = mark < first_ ? first_ : mark;
}

void ScriptTokenStream::ReleaseBefore(Position position) {
  while (first_ < position && !tokens_.empty()) {
    tokens_.pop_front();
    ++first_;
  }
}

void ScriptTokenStream::Commit() {
  ReleaseBefore(cursor_);
  FillDefault();
}

ExprPtr ScriptTokenStream::ParseExpression() {
  Fill(200, 300);
  expression_over_limit_ = false;
  std::string text;
  Position end = cursor_;
  int depth = 0;
  for (;;) {
    if (end >= first_ + tokens_.size() && !ScanOne()) break;
    const ScriptToken& token = At(end);
    if (!token.IsExprPart()) break;
    if (token.IsDelimiter(DL_LPAREN)) ++depth;
    if (token.IsDelimiter(DL_RPAREN)) {
      // The ")" that closes a "(" the parser has consumed ends the run.
      if (depth == 0) break;
      --depth;
    }
    text += token.Text();
    ++end;
  }
  cstr_TrimRight(text);
  if (text.empty()) return nullptr;
  std::size_t pos = 0;
  ExprPtr tree = expr_parser_.Parse(text, pos);
  if (tree == nullptr) expression_over_limit_ = expr_parser_.OverLimit();
  if (tree == nullptr || pos < text.size()) return nullptr;
  cursor_ = end;
  return tree;
}

std::string ScriptTokenStream::ErrorContext(Position position) const {
  if (!Holds(position)) return "??";
  int line = At(position).line;
  Position begin = position;
  while (begin > first_ && At(begin - 1).line == line) --begin;
  Position stop = position;
  while (Holds(stop + 1) && At(stop + 1).line == line) ++stop;
  // stop is the last buffered token of the line, normally its line-end glue.
  std::string before;
  for (Position p = begin; p < position; ++p) before += At(p).Text();
  std::string after;
  for (Position p = position; p < stop && after.size() <= kShownAround; ++p) after += At(p).Text();
  return script_ShownBefore(before) + "??" + script_ShownAfter(after);
}
