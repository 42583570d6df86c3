// The svx parser: recursive descent with backtracking over the buffered
// tokens of a ScriptTokenStream, building the syntax tree.
//
// Life of a parser: Begin on the line source of one script, Parse once,
// End. Every rule marks the cursor before it starts and restores it when it
// fails before its commit point; at a commit point (after the ";" of a
// simple statement or declaration, the "{" of a class, the parameters of a
// function, the ")" of an if, the keyword of try and loop, the list of an
// iterate) the consumed tokens are released and the error record cleared,
// and a later failure no longer restores. A statement or class member that
// fails sets the hard-error flag, after which every rule answers 0 at once.
//
// Of the failures seen since the last commit, the one that got furthest into
// the text is reported: two lines on standard error, "Line %d: " with the
// line around the token ("??" before it), then "Line %d: " with the message.
//
// Statements and classes nest at most kMaxNesting deep; a deeper one fails
// at its first token, so that no script can exhaust the stack. A limit
// reached (this one or the expression parser's) is reported as such, in
// place of any other failure.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

#include "base/text/message.h"
#include "script/syntax/syntax_tree.h"
#include "script/lexing/token_stream.h"

class ScriptParser {
 public:
  void Begin(ScriptLineSource* source);
  // The program node (owned by the caller), or null after a syntax error,
  // which has been reported.
  std::unique_ptr<ProgramNode> Parse();
  void End();

  // Records a failure at the token (message index 0: the token's own
  // Unexpected text) unless an earlier failure got further. A position of
  // nullopt empties the record.
  void SetError(std::optional<ScriptTokenStream::Position> token, int message);
  void ReportError();
  // Where ReportError prints (standard error unless set).
  void SetPrinter(ReportSink printer) { printer_ = printer; }

  static constexpr int kMaxNesting = 256;

 private:
  using Node = std::unique_ptr<SyntaxNode>;

  int ParseProgram(std::unique_ptr<ProgramNode>& out);
  int ParseConstant(Node& out);
  int ParseClass(Node& out);
  int ParseClassBody(Node& out);
  int ParseFunction(Node& out);
  int ParseParameters(ParameterList& out);
  int ParseBlock(NodeList& out);
  int ParseBody(NodeList& out);
  // body [ word body ]: the parts of if/else and try/catch.
  int ParseBodies(NodeList& first, int word, NodeList& second);
  int ParseStatement(Node& out);
  int ParseStatementAlternatives(Node& out);
  // break ";" and throw ";".
  template <typename NodeType>
  int ParseKeywordStatement(int word, Node& out);
  int ParseAssignment(Node& out);
  int ParseIf(Node& out);
  int ParseLoop(Node& out);
  int ParseIterate(Node& out);
  int ParseBreak(Node& out);
  int ParseReturn(Node& out);
  int ParseThrow(Node& out);
  int ParseVariable(Node& out);
  int ParseTry(Node& out);
  int ParseExpressionStatement(Node& out);

  // Consumes the delimiter when it is next.
  bool Accept(int delimiter);
  // Consumes the reserved word when it is next, with its line.
  bool AcceptReserved(int word, int& line);
  // Fails the rule: records the message at the next token, restores the
  // mark; answers 0.
  int Fail(ScriptTokenStream::Position mark, int message);
  // Reports a limit reached at the cursor instead of any failure recorded,
  // and stops the parse (hard error).
  int FailOverLimit(ScriptTokenStream::Position mark, int message);
  void CommitHere();
  // Runs a rule one nesting level deeper; fails (with the error set) when
  // that is too deep.
  int Nested(int (ScriptParser::*rule)(Node&), Node& out);

  ScriptTokenStream tokens_;
  std::optional<ScriptTokenStream::Position> error_token_;
  std::int64_t error_sequence_ = 0;
  int error_message_ = 0;
  bool hard_error_ = false;
  ReportSink printer_ = nullptr;  // null: the compile sink
  int depth_ = 0;  // statements and classes being parsed inside each other
};

// The text of a parser message index (0: empty).
const char* ParserMessage(int index);
