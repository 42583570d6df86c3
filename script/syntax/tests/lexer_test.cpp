// The svx lexer's token table and the token stream's expression runs.
#include <gtest/gtest.h>

#include "script/lexing/lex_tables.h"
#include "script/lexing/script_source.h"
#include "script/syntax/syntax_tree.h"
#include "script/lexing/token_stream.h"
#include "script/lexing/type_code.h"

namespace {

// Every token of a text (glue included) as "kind:value" words.
std::string Scan(std::string_view text) {
  // The lexer works through a pointer to the source, so the source is declared first and destroyed
  // last.
  TextLineSource source(text);
  ScriptLexer lexer;
  lexer.Init(&source);
  std::string out;
  // The bound keeps a lexer that never reaches the end from hanging the test: the result then ends
  // in " ...", which matches no expected text. A new case must fit in 100 tokens, EOF included.
  for (int i = 0; i < 100; ++i) {
    ScriptToken token = lexer.NextToken();
    if (!out.empty()) out += ' ';
    switch (token.kind) {
      case TK_EOF: return out + "EOF";
      // For an unknown token the code is its offset in the line: in "a&b" the & gives unknown@1.
      case TK_UNKNOWN: out += "unknown@" + std::to_string(token.code); break;
      case TK_GLUE: out += "_"; break;
      case TK_RESERVED: out += "rw:" + token.Text(); break;
      case TK_DATATYPE: out += "dt" + std::to_string(token.code); break;
      case TK_DELIMITER: out += "dl:" + token.Text(); break;
      case TK_IDENTIFIER: out += "id:" + token.text; break;
      case TK_STRING: out += "str:" + token.text; break;
      // Integers print their value, floats their source text, so a rounded float cannot blur the
      // comparison.
      case TK_INT: out += "int:" + std::to_string(token.code); break;
      case TK_FLOAT: out += "float:" + token.text; break;
    }
  }
  return out + " ...";
}

// Each "_" is one piece of glue. The lexer does not merge them: three line ends and a run of
// blanks between a and b give four. The number cases sit on the limits: 2147483647 is the largest
// 32-bit int, and one more is an unknown token.
TEST(ScriptLexer, TokenTable) {
  struct Case {
    const char* text;
    const char* tokens;
  } cases[] = {
      {"x==1", "id:x dl:== int:1 EOF"},
      {"x=1", "id:x dl:= int:1 EOF"},
      {"a&b", "id:a unknown@1 EOF"},
      {"a && b || !c", "id:a _ dl:&& _ id:b _ dl:|| _ dl:! id:c EOF"},
      {"<= < >= > != ( ) { } , ; . + - * /",
       "dl:<= _ dl:< _ dl:>= _ dl:> _ dl:!= _ dl:( _ dl:) _ dl:{ _ dl:} _ dl:, _ dl:; _ dl:. _ "
       "dl:+ _ dl:- _ dl:* _ dl:/ EOF"},
      // Numbers: exact 32-bit ints, near-ints, floats with their source text.
      {"3.00001 3.5 1. 0", "int:3 _ float:3.5 _ int:1 _ int:0 EOF"},
      {"16777217 2147483647", "int:16777217 _ int:2147483647 EOF"},
      {"x 2147483648", "id:x _ unknown@2 EOF"},
      {"-5", "dl:- int:5 EOF"},
      {".5", "dl:. int:5 EOF"},
      {"a // rest is comment", "id:a _ EOF"},
      {"a / b", "id:a _ dl:/ _ id:b EOF"},
      {"a\n\n  \nb", "id:a _ _ _ _ id:b EOF"},  // the stream merges these
      {"\"say \"\"hi\"\"\" \"\"", "str:say \"hi\" _ str: EOF"},
      {"\"open", "unknown@0 EOF"},
      {"StringList KVDocVersList KVDocVersAttr String", "dt23 _ dt14 _ dt29 _ dt8 EOF"},
      {"iffy Strings $x _y a1", "id:iffy _ id:Strings _ id:$x _ id:_y _ id:a1 EOF"},
      {"if else class return loop break const try catch throw iterate in",
       "rw:if _ rw:else _ rw:class _ rw:return _ rw:loop _ rw:break _ rw:const _ rw:try _ "
       "rw:catch _ rw:throw _ rw:iterate _ rw:in EOF"},
      {"If Void", "id:If _ id:Void EOF"},  // words are case-sensitive
  };
  for (const Case& c : cases) EXPECT_EQ(Scan(c.text), c.tokens) << c.text;
}

// Checks the datatype table both ways: from code to name, and from the word through the lexer back
// to the code.
TEST(ScriptLexer, EveryDatatypeWordDeclaresItsTypeCode) {
  int count = 0;
  for (const LexWord& word : DatatypeWords()) {
    EXPECT_EQ(TypeCodeName(word.code), word.text);
    EXPECT_EQ(Scan(word.text), "dt" + std::to_string(word.code) + " EOF");
    ++count;
  }
  // The loop alone would pass on an empty or shortened table, so the sizes are pinned too. Adding
  // a word to a table means changing its count here.
  EXPECT_EQ(count, 41);
  EXPECT_EQ(ReservedWords().size(), 12U);
  EXPECT_EQ(DelimiterWords().size(), 21U);
}

TEST(ScriptLexer, LinesAndSequenceNumbers) {
  TextLineSource source("a\nb");
  ScriptLexer lexer;
  lexer.Init(&source);
  ScriptToken a = lexer.NextToken();
  ScriptToken end_of_line = lexer.NextToken();
  ScriptToken b = lexer.NextToken();
  ScriptToken eof = lexer.NextToken();
  EXPECT_EQ(a.line, 1);
  EXPECT_EQ(end_of_line.kind, TK_GLUE);
  EXPECT_EQ(end_of_line.line, 1);  // the line that ended
  EXPECT_EQ(b.line, 2);
  EXPECT_EQ(eof.kind, TK_EOF);
  EXPECT_LT(a.sequence, b.sequence);
  // Reading past the end must stay harmless, since a caller may ask again after EOF.
  EXPECT_EQ(lexer.NextToken().kind, TK_EOF);  // and EOF for ever after
}

TEST(ScriptLexer, UnexpectedTexts) {
  ScriptToken unknown;
  unknown.kind = TK_UNKNOWN;
  unknown.line = 4;
  unknown.text = "x = a&b;";
  unknown.code = 5;
  EXPECT_EQ(unknown.UnexpectedText(), "Line 4: Unknown token: x = a??&b;");
  ScriptToken brace;
  brace.kind = TK_DELIMITER;
  brace.code = DL_RBRACE;
  brace.line = 2;
  EXPECT_EQ(brace.UnexpectedText(), "Line 2: Unexpected delimiter }");
  ScriptToken text;
  text.kind = TK_STRING;
  text.line = 1;
  // The stored text has one quote; the message doubles it, as script source would spell it.
  text.text = "a\"b";
  EXPECT_EQ(text.UnexpectedText(), "Line 1: Unexpected string \"a\"\"b\"");
}

// Member order matters: the source is built before the stream that opens it and destroyed after
// it.
struct Stream {
  explicit Stream(std::string_view text) : source(text) { tokens.Open(&source); }
  TextLineSource source;
  ScriptTokenStream tokens;
};

TEST(ScriptTokenStream, GlueIsMergedAndSkipped) {
  Stream s("a\n\n   \n  b");
  EXPECT_EQ(s.tokens.Next().text, "a");
  EXPECT_EQ(s.tokens.Next().text, "b");
  EXPECT_EQ(s.tokens.Next().kind, TK_EOF);
  // Next skips glue, but the buffer still holds it, here merged into a single token.
  EXPECT_EQ(s.tokens.Buffered(), 4U);  // a, one glue, b, EOF
}

TEST(ScriptTokenStream, ExpressionRunsReadTheSourceValues) {
  struct Case {
    const char* text;
    const char* tree;
    const char* next;  // the token text after the run
  } cases[] = {
      {"a) x = 1;", "a", ")"},
      {"f(a, b) + 2 * c;", "(f(a, b) + (2 * c))", ";"},
      // && binds tighter than == in the expression language.
      {"x.y.z == \"q\"\"t\" && !b {", "(x.y.z == (\"q\"t\" && !b))", "{"},
      {"16777217 + 0.1;", "(16777217 + 0.1)", ";"},
  };
  // Both halves matter: the tree shows the grouping, and the next token shows that the run stopped
  // at the first token that is not part of the expression.
  for (const Case& c : cases) {
    Stream s(c.text);
    ExprPtr tree = s.tokens.ParseExpression();
    ASSERT_NE(tree, nullptr) << c.text;
    EXPECT_EQ(ExprDumpText(tree.get()), c.tree);
    EXPECT_EQ(s.tokens.Next().Text(), c.next) << c.text;
  }
  // 16777217 is 2^24 + 1, the first whole number a 32-bit float cannot hold; a detour through
  // float would give 16777216. The field is compared directly.
  Stream big("16777217;");
  ExprPtr number = big.tokens.ParseExpression();
  ASSERT_NE(number, nullptr);
  EXPECT_EQ(number->integer, 16777217);
  // Compared exactly against the float nearest to 0.1, because the dump's six digits would hide a
  // small error.
  Stream real("0.1;");
  ExprPtr fraction = real.tokens.ParseExpression();
  ASSERT_NE(fraction, nullptr);
  EXPECT_EQ(fraction->real, 0.1F);
}

// A failed expression must put the cursor back, or a backtracking caller would try its next rule
// from the wrong token. "a b;" and "(a;" matter most: they begin like an expression and fail only
// after tokens have been read.
TEST(ScriptTokenStream, NoExpressionLeavesTheCursor) {
  for (const char* text : {"int x;", "a b;", "= 1;", ";", "(a;"}) {
    Stream s(text);
    auto mark = s.tokens.Mark();
    EXPECT_EQ(s.tokens.ParseExpression(), nullptr) << text;
    EXPECT_EQ(s.tokens.Mark(), mark);
  }
}

TEST(ScriptTokenStream, ErrorContextMarksTheToken) {
  Stream s("int x = 5;\nnext");
  s.tokens.Next();
  s.tokens.Next();
  auto at = s.tokens.PeekPosition();
  EXPECT_EQ(s.tokens.ErrorContext(at), "int x ?" "?= 5;");
}

// Each round reads a name and a semicolon and commits. Without release the buffer would grow past
// 2000 tokens; the bound allows some consumed tokens to linger after a commit, but not to pile up.
TEST(ScriptTokenStream, CommitReleasesConsumedTokens) {
  std::string text;
  for (int i = 0; i < 1000; ++i) text += "a" + std::to_string(i) + ";\n";
  Stream s(text);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(s.tokens.Next().text, "a" + std::to_string(i));
    ASSERT_TRUE(s.tokens.Next().IsDelimiter(DL_SEMICOLON));
    s.tokens.Commit();
    ASSERT_LE(s.tokens.Buffered(), 101U);
  }
  EXPECT_EQ(s.tokens.Next().kind, TK_EOF);
}

}  // namespace

namespace {

// Tokens b and c are still unread at Close and must not appear afterwards: reading gives EOF, and
// an expression, which b could have started, gives null.
TEST(ScriptTokenStream, AfterCloseOnlyTheEndRemains) {
  Stream s("a b c");
  s.tokens.Next();
  EXPECT_EQ(s.tokens.Close(), 0);
  EXPECT_EQ(s.tokens.Peek().kind, TK_EOF);
  EXPECT_EQ(s.tokens.Next().kind, TK_EOF);
  EXPECT_EQ(s.tokens.ParseExpression(), nullptr);
}

}  // namespace
