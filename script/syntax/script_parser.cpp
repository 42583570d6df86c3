/*
 * Builds the syntax tree by recursive descent with backtracking: a rule marks its place in the
 * token stream and either returns 1 with a node, or returns 0 with the tokens put back so that the
 * next alternative can try. Once a rule has read enough to be sure of itself it commits, and a
 * later failure is not rewound to its start. The failure that got furthest is remembered and
 * printed by the program rule; a hard error makes the remaining rules give up. Begin must come
 * before Parse, and End after it.
 */
#include "script/syntax/script_parser.h"

#include "base/text/message.h"
#include "base/text/nesting_level.h"
#include "script/lexing/compile_messages.h"
#include "script/lexing/lex_tables.h"
#include "script/values/value_factory.h"

namespace {

// Indexed by the Message values below, so both lists must keep the same order: kAssign is 3 and
// entry 3 is "= expected". The empty entry 0 makes ReportError describe the unexpected token
// instead.
constexpr const char* kMessages[] = {
    "",
    "identifier expected",
    "{ expected",
    "= expected",
    "( expected",
    ") expected",
    "expression expected",
    "; expected",
    "datatype expected",
    "keyword 'in' expected",
    "statements and classes nested too deeply (at most 256 levels)",
    "expression too deep or too long (at most 200 levels of nesting and 4096 operators)",
};

enum Message {
  kUnexpected = 0,
  kIdentifier = 1,
  kLeftBrace = 2,
  kAssign = 3,
  kLeftParen = 4,
  kRightParen = 5,
  kExpression = 6,
  kSemicolon = 7,
  kDatatype = 8,
  kIn = 9,
  kNestedTooDeeply = 10,
  kExpressionTooDeep = 11,
};

static_assert(ScriptParser::kMaxNesting == 256 && ExprParser::kMaxNesting == 200 &&
                  ExprParser::kMaxOperators == 4096,
              "the limits are named in the messages");

}  // namespace

const char* ParserMessage(int index) {
  if (index < 0 || index >= static_cast<int>(std::size(kMessages))) return "";
  return kMessages[index];
}

void ScriptParser::Begin(ScriptLineSource* source) {
  depth_ = 0;
  error_token_.reset();
  error_message_ = 0;
  hard_error_ = false;
  tokens_.Open(source);
}

void ScriptParser::End() { tokens_.Close(); }

std::unique_ptr<ProgramNode> ScriptParser::Parse() {
  std::unique_ptr<ProgramNode> program;
  if (ParseProgram(program) == 0) return nullptr;
  return program;
}

// Keeps the furthest failure, and the first one at equal distance. For "x = ;" the assignment rule
// records "expression expected" at the third token; when the block then offers kUnexpected at x,
// its lower sequence leaves that message in place. A position the stream does not hold clears the
// record.
void ScriptParser::SetError(std::optional<ScriptTokenStream::Position> token, int message) {
  if (!token.has_value() || !tokens_.Holds(*token)) {
    error_token_.reset();
    return;
  }
  std::int64_t sequence = tokens_.At(*token).sequence;
  // Only a failure that got strictly further replaces the recorded one.
  if (error_token_.has_value() && sequence <= error_sequence_) return;
  error_token_ = token;
  error_sequence_ = sequence;
  error_message_ = message;
}

void ScriptParser::ReportError() {
  if (!error_token_.has_value() || !tokens_.Holds(*error_token_)) return;
  const ScriptToken& token = tokens_.At(*error_token_);
  ReportSink printer = printer_ != nullptr ? printer_ : script_PrintCompileMessage;
  printer(
      msg_Format("Line %d: %s", token.line, tokens_.ErrorContext(*error_token_)),
      MSG_ERROR);
  const char* message = ParserMessage(error_message_);
  printer(*message != '\0' ? msg_Format("Line %d: %s", token.line, message)
                                   : token.UnexpectedText(),
                  MSG_ERROR);
}

bool ScriptParser::Accept(int delimiter) {
  if (!tokens_.Peek().IsDelimiter(delimiter)) return false;
  tokens_.Next();
  return true;
}

bool ScriptParser::AcceptReserved(int word, int& line) {
  const ScriptToken& token = tokens_.Peek();
  if (!token.IsReserved(word)) return false;
  line = token.line;
  tokens_.Next();
  return true;
}

// Records the failure where reading stopped and only then goes back to mark; after the rewind the
// peeked token would be the one at mark and the real position lost. The constant 0 lets a rule end
// with "return Fail(...)".
int ScriptParser::Fail(ScriptTokenStream::Position mark, int message) {
  if (message == kExpression && tokens_.ExpressionOverLimit()) return FailOverLimit(mark, kExpressionTooDeep);
  SetError(tokens_.PeekPosition(), message);
  tokens_.Restore(mark);
  return 0;
}

int ScriptParser::FailOverLimit(ScriptTokenStream::Position mark, int message) {
  // A limit, not a mistake in the text's form: it is what is reported, and
  // no other alternative is tried.
  error_token_.reset();
  // The record is empty at this point, so the limit is taken even if another alternative got
  // further. Callers that offer kUnexpected on the way up stand at the same token or before it, so
  // SetError keeps this message.
  SetError(tokens_.PeekPosition(), message);
  hard_error_ = true;
  tokens_.Restore(mark);
  return 0;
}

// Classes and statements share depth_, as both go through here: with depth_ at 255 the rule still
// runs, at 256 it is refused. A refusal consumes nothing and is final for the whole parse.
int ScriptParser::Nested(int (ScriptParser::*rule)(Node&), Node& out) {
  if (hard_error_) return 0;
  if (depth_ >= kMaxNesting) return FailOverLimit(tokens_.Mark(), kNestedTooDeeply);
  NestingLevel level(depth_);
  return (this->*rule)(out);
}

// Failures of alternatives tried before the right one are dropped, as they say nothing about the
// text that follows. A rule must not restore its mark after this call, which is why the rules
// below use theirs only in the part before it.
void ScriptParser::CommitHere() {
  error_token_.reset();
  tokens_.Commit();
}

namespace {

std::unique_ptr<ValueHolder> TypeHolder(int code) { return CreateDeclaredTypeHolder(code); }

}  // namespace

// An empty script is valid and gives a program with no declarations. Variables are not accepted at
// this level: for a datatype, a name and ";" the function rule stops at the ";" and "( expected"
// is what gets printed.
int ScriptParser::ParseProgram(std::unique_ptr<ProgramNode>& out) {
  auto program = std::make_unique<ProgramNode>();
  for (;;) {
    if (tokens_.Peek().kind == TK_EOF) {
      tokens_.Next();
      CommitHere();
      out = std::move(program);
      return 1;
    }
    Node declaration;
    if (ParseConstant(declaration) == 1 || ParseClass(declaration) == 1 ||
        ParseFunction(declaration) == 1) {
      program->declarations.push_back(std::move(declaration));
      continue;
    }
    SetError(tokens_.PeekPosition(), kUnexpected);
    hard_error_ = true;
    ReportError();
    return 0;
  }
}

int ScriptParser::ParseConstant(Node& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  int line = 0;
  if (!AcceptReserved(RW_CONST, line)) return 0;
  auto node = std::make_unique<ConstantNode>(line);
  int type = 0;
  if (tokens_.Peek().GetDatatype(type) == 0) return Fail(mark, kDatatype);
  tokens_.Next();
  if (tokens_.Peek().GetIdentifier(node->name) == 0) return Fail(mark, kIdentifier);
  tokens_.Next();
  if (!Accept(DL_ASSIGN)) return Fail(mark, kAssign);
  node->value = tokens_.ParseExpression();
  if (node->value == nullptr) return Fail(mark, kExpression);
  if (!Accept(DL_SEMICOLON)) return Fail(mark, kSemicolon);
  CommitHere();
  node->type = TypeHolder(type);
  out = std::move(node);
  return 1;
}

int ScriptParser::ParseClass(Node& out) { return Nested(&ScriptParser::ParseClassBody, out); }

int ScriptParser::ParseClassBody(Node& out) {
  auto mark = tokens_.Mark();
  int line = 0;
  if (!AcceptReserved(RW_CLASS, line)) return 0;
  auto node = std::make_unique<ClassNode>(line);
  if (tokens_.Peek().GetIdentifier(node->name) == 0) return Fail(mark, kIdentifier);
  tokens_.Next();
  if (!Accept(DL_LBRACE)) return Fail(mark, kLeftBrace);
  CommitHere();
  for (;;) {
    if (Accept(DL_RBRACE)) break;
    Node member;
    // The variable rule must come before the function rule, because a function commits after its
    // parameter list and then insists on a body. So "T f();" becomes a variable with an empty
    // constructor call, while "T f() {" fails the variable rule at "{" and goes on to the function
    // rule.
    if (ParseVariable(member) == 1 || ParseClass(member) == 1 || ParseFunction(member) == 1) {
      node->members.push_back(std::move(member));
      continue;
    }
    SetError(tokens_.PeekPosition(), kUnexpected);
    hard_error_ = true;
    return 0;
  }
  out = std::move(node);
  return 1;
}

int ScriptParser::ParseFunction(Node& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  const ScriptToken& first = tokens_.Next();
  int type = 0;
  if (first.GetDatatype(type) == 0) {
    tokens_.Restore(mark);
    return 0;
  }
  auto node = std::make_unique<FunctionNode>(first.line);
  if (tokens_.Peek().GetIdentifier(node->name) == 0) return Fail(mark, kIdentifier);
  tokens_.Next();
  if (ParseParameters(node->parameters) == 0) {
    tokens_.Restore(mark);
    return 0;
  }
  // A datatype, a name and a parameter list can only be a function here, so whatever goes wrong
  // from now on lies in the body and the tokens are not put back to the datatype.
  CommitHere();
  node->return_type = TypeHolder(type);
  if (ParseBlock(node->body) == 0) return 0;
  out = std::move(node);
  return 1;
}

// A name may be left out, so "(T, T b)" gives two parameters, the first with an empty name. After
// a comma another datatype must follow, so "(T a,)" fails with "datatype expected".
int ScriptParser::ParseParameters(ParameterList& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  if (!Accept(DL_LPAREN)) return Fail(mark, kLeftParen);
  if (Accept(DL_RPAREN)) return 1;
  for (;;) {
    int type = 0;
    if (tokens_.Peek().GetDatatype(type) == 0) return Fail(mark, kDatatype);
    tokens_.Next();
    ParameterDecl parameter;
    if (tokens_.Peek().GetIdentifier(parameter.name) == 1) tokens_.Next();
    parameter.type = TypeHolder(type);
    out.push_back(std::move(parameter));
    tokens_.Ensure(10);
    if (Accept(DL_COMMA)) continue;
    if (Accept(DL_RPAREN)) return 1;
    out.clear();
    return Fail(mark, kRightParen);
  }
}

int ScriptParser::ParseBlock(NodeList& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  if (!Accept(DL_LBRACE)) return Fail(mark, kLeftBrace);
  for (;;) {
    if (Accept(DL_RBRACE)) return 1;
    Node statement;
    if (ParseStatement(statement) == 0) {
      // Inside braces only a statement or "}" can stand, so no other reading is left to try. The
      // message is a fallback, used when no rule got further into the statement.
      SetError(tokens_.PeekPosition(), kUnexpected);
      hard_error_ = true;
      return 0;
    }
    out.push_back(std::move(statement));
  }
}

int ScriptParser::ParseBody(NodeList& out) {
  if (hard_error_) return 0;
  if (tokens_.Peek().IsDelimiter(DL_LBRACE)) return ParseBlock(out);
  Node statement;
  if (ParseStatement(statement) == 0) return 0;
  out.push_back(std::move(statement));
  return 1;
}

// The second part is optional and stays empty when word does not follow. The innermost statement
// looks for word first, so in "if (a) if (b) x; else y;" the else belongs to the test of b.
int ScriptParser::ParseBodies(NodeList& first, int word, NodeList& second) {
  if (ParseBody(first) == 0) return 0;
  int line = 0;
  if (AcceptReserved(word, line) && ParseBody(second) == 0) return 0;
  return 1;
}

int ScriptParser::ParseStatement(Node& out) {
  return Nested(&ScriptParser::ParseStatementAlternatives, out);
}

// The first rule that returns 1 ends the chain. The expression rule stands last because it has no
// keyword to recognise it by; "f(x);" gets there after the assignment rule has failed at "(" for
// want of "=".
int ScriptParser::ParseStatementAlternatives(Node& out) {
  return ParseAssignment(out) == 1 || ParseIf(out) == 1 || ParseLoop(out) == 1 ||
                 ParseIterate(out) == 1 || ParseBreak(out) == 1 || ParseReturn(out) == 1 ||
                 ParseThrow(out) == 1 || ParseVariable(out) == 1 || ParseTry(out) == 1 ||
                 ParseExpressionStatement(out) == 1
             ? 1
             : 0;
}

int ScriptParser::ParseAssignment(Node& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  const ScriptToken& first = tokens_.Next();
  std::string name;
  if (first.GetIdentifier(name) == 0) {
    tokens_.Restore(mark);
    return 0;
  }
  auto node = std::make_unique<AssignmentNode>(first.line);
  node->name = std::move(name);
  if (!Accept(DL_ASSIGN)) return Fail(mark, kAssign);
  node->value = tokens_.ParseExpression();
  if (node->value == nullptr) return Fail(mark, kExpression);
  if (!Accept(DL_SEMICOLON)) return Fail(mark, kSemicolon);
  CommitHere();
  out = std::move(node);
  return 1;
}

int ScriptParser::ParseIf(Node& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  int line = 0;
  if (!AcceptReserved(RW_IF, line)) return 0;
  auto node = std::make_unique<IfNode>(line);
  if (!Accept(DL_LPAREN)) return Fail(mark, kLeftParen);
  node->condition = tokens_.ParseExpression();
  if (node->condition == nullptr) return Fail(mark, kExpression);
  if (!Accept(DL_RPAREN)) return Fail(mark, kRightParen);
  CommitHere();
  if (ParseBodies(node->then_part, RW_ELSE, node->else_part) == 0) return 0;
  out = std::move(node);
  return 1;
}

int ScriptParser::ParseLoop(Node& out) {
  if (hard_error_) return 0;
  int line = 0;
  if (!AcceptReserved(RW_LOOP, line)) return 0;
  auto node = std::make_unique<LoopNode>(line);
  CommitHere();
  if (ParseBody(node->body) == 0) return 0;
  out = std::move(node);
  return 1;
}

int ScriptParser::ParseIterate(Node& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  int line = 0;
  if (!AcceptReserved(RW_ITERATE, line)) return 0;
  auto node = std::make_unique<IterateNode>(line);
  if (tokens_.Peek().GetIdentifier(node->variable) == 0) return Fail(mark, kUnexpected);
  tokens_.Next();
  if (!tokens_.Peek().IsReserved(RW_IN)) return Fail(mark, kIn);
  tokens_.Next();
  node->list = tokens_.ParseExpression();
  if (node->list == nullptr) return Fail(mark, kExpression);
  CommitHere();
  if (ParseBody(node->body) == 0) return 0;
  out = std::move(node);
  return 1;
}

// Serves statements made of a keyword and ";" and nothing more, so throw takes no value.
template <typename NodeType>
int ScriptParser::ParseKeywordStatement(int word, Node& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  int line = 0;
  if (!AcceptReserved(word, line)) return 0;
  if (!Accept(DL_SEMICOLON)) return Fail(mark, kSemicolon);
  CommitHere();
  out = std::make_unique<NodeType>(line);
  return 1;
}

int ScriptParser::ParseBreak(Node& out) { return ParseKeywordStatement<BreakNode>(RW_BREAK, out); }

int ScriptParser::ParseReturn(Node& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  int line = 0;
  if (!AcceptReserved(RW_RETURN, line)) return 0;
  auto node = std::make_unique<ReturnNode>(line);
  // For a bare "return;" value stays null, which tells it apart from a return with an expression.
  if (!Accept(DL_SEMICOLON)) {
    node->value = tokens_.ParseExpression();
    if (node->value == nullptr) return Fail(mark, kExpression);
    if (!Accept(DL_SEMICOLON)) return Fail(mark, kUnexpected);
  }
  CommitHere();
  out = std::move(node);
  return 1;
}

int ScriptParser::ParseThrow(Node& out) { return ParseKeywordStatement<ThrowNode>(RW_THROW, out); }

int ScriptParser::ParseVariable(Node& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  const ScriptToken& first = tokens_.Next();
  int type = 0;
  if (first.GetDatatype(type) == 0) {
    tokens_.Restore(mark);
    return 0;
  }
  auto node = std::make_unique<VariableNode>(first.line);
  auto name_position = tokens_.PeekPosition();
  if (tokens_.Peek().GetIdentifier(node->name) == 0) return Fail(mark, kIdentifier);
  tokens_.Next();
  const ScriptToken& after = tokens_.Peek();
  // Other followers are rejected before any expression is read: "T x = 1;" stops at "=" with ";
  // expected", since a declaration takes its start value only as constructor arguments.
  if (!after.IsDelimiter(DL_LPAREN) && !after.IsDelimiter(DL_SEMICOLON)) {
    return Fail(mark, kSemicolon);
  }
  // The declaration is read again as an expression from the name: the bare
  // name, or a call of it with the constructor's arguments.
  tokens_.Restore(name_position);
  node->initializer = tokens_.ParseExpression();
  if (node->initializer == nullptr) return Fail(mark, kExpression);
  if (!Accept(DL_SEMICOLON)) return Fail(mark, kSemicolon);
  CommitHere();
  // The call read from "T x(3);" carries the variable's own name, so its text is changed to
  // "x.Constructor"; the bare name in "T x;" is left alone.
  if (node->initializer->kind == EXPR_CALL) node->initializer->text = node->name + ".Constructor";
  node->type = TypeHolder(type);
  out = std::move(node);
  return 1;
}

int ScriptParser::ParseTry(Node& out) {
  if (hard_error_) return 0;
  int line = 0;
  if (!AcceptReserved(RW_TRY, line)) return 0;
  auto node = std::make_unique<TryNode>(line);
  CommitHere();
  if (ParseBodies(node->try_part, RW_CATCH, node->catch_part) == 0) return 0;
  out = std::move(node);
  return 1;
}

int ScriptParser::ParseExpressionStatement(Node& out) {
  if (hard_error_) return 0;
  auto mark = tokens_.Mark();
  int line = tokens_.Peek().line;
  ExprPtr expression = tokens_.ParseExpression();
  // Text that is no expression adds no record here: this is the last alternative, and an earlier
  // failure or the caller's kUnexpected supplies the message. An exceeded limit is recorded, and
  // it ends the parse.
  if (expression == nullptr) {
    if (tokens_.ExpressionOverLimit()) return FailOverLimit(mark, kExpressionTooDeep);
    tokens_.Restore(mark);
    return 0;
  }
  if (!Accept(DL_SEMICOLON)) return Fail(mark, kSemicolon);
  CommitHere();
  auto node = std::make_unique<ExpressionStatementNode>(line);
  node->expression = std::move(expression);
  out = std::move(node);
  return 1;
}
