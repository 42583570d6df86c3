/*
 * Checks the parser by dumping the trees it builds and comparing them, and the position where it
 * stopped, with literals. One table runs short texts through the three syntax settings; further
 * tests cover a start inside a text, the limits on depth and operators, and the helpers that copy
 * trees and read values from nodes.
 */
#include "base/expr/expr_parser.h"

#include <gtest/gtest.h>

#include <string>

#include "expr_dump.h"

namespace {

// DOTTED is the symbol syntax with dotted names added.
enum Syntax { KEYWORDS, SYMBOLS, DOTTED };

struct ParseCase {
  const char* text;
  Syntax syntax;
  const char* tree;  // nullptr: no expression parses
  size_t end;
};

TEST(ExprParser, PrecedenceTokensAndFailures) {
  // Text left over is no failure: parsing stops after the longest expression and end tells where,
  // so a b gives a with end 1. Leading blanks are passed over and trailing ones are not counted,
  // which puts the end of "  a  " at 3. NOT binds tighter than a comparison, so NOT a = b negates
  // a alone.
  const ParseCase cases[] = {
      {"1 + 2 * 3", KEYWORDS, "(+ 1 (* 2 3))", 9},
      {"a OR b AND c", KEYWORDS, "(OR a (AND b c))", 12},
      {"NOT a = b", KEYWORDS, "(= (NOT a) b)", 9},
      {"a = b = c", KEYWORDS, "(= (= a b) c)", 9},
      {"-a - -2", KEYWORDS, "(- (neg a) (neg 2))", 7},
      {"x and y", KEYWORDS, "(AND x y)", 7},
      {"x AnD y", KEYWORDS, "(AND x y)", 7},
      {"andy", KEYWORDS, "andy", 4},
      {"7 div 2 mod 3", KEYWORDS, "(MOD (DIV 7 2) 3)", 13},
      {"a <> b", KEYWORDS, "(<> a b)", 6},
      {"a <= b", KEYWORDS, "(<= a b)", 6},
      {"a >= b", KEYWORDS, "(>= a b)", 6},
      {"TRUE", KEYWORDS, "TRUE", 4},
      {"false", KEYWORDS, "FALSE", 5},
      {"TRUE", SYMBOLS, "TRUE", 4},  // a name in the symbol syntax
      // Comparisons bind loosest, OR binds like +.
      {"a && !b || c != d", SYMBOLS, "(<> (OR (AND a (NOT b)) c) d)", 17},
      {"a == \"x\"", SYMBOLS, "(= a 'x')", 8},
      {"a && b", KEYWORDS, "a", 1},
      {"a & b", SYMBOLS, "a", 1},
      {"\"x\"", KEYWORDS, nullptr, 0},
      {"f()", KEYWORDS, "f()", 3},
      {"f(a,)", KEYWORDS, "f(a)", 5},
      {"f(a, 1 + 2)", KEYWORDS, "f(a (+ 1 2))", 11},
      {"f(a b)", KEYWORDS, nullptr, 0},
      {"f(a,,b)", KEYWORDS, nullptr, 0},
      {"a[1]", KEYWORDS, "a[1]", 4},
      {"a[1,2]", KEYWORDS, nullptr, 0},
      {"(a + b", KEYWORDS, nullptr, 0},
      {"(a + b) * c", KEYWORDS, "(* (+ a b) c)", 11},
      {"'it''s'", KEYWORDS, "'it's'", 7},
      {"'abc", KEYWORDS, nullptr, 0},
      {"obj.member", DOTTED, "obj.member", 10},
      {"a.b.", DOTTED, "a.b.", 4},
      {"obj.member", SYMBOLS, "obj", 3},
      {"12.", KEYWORDS, "f12.000000", 3},
      {"1.5", KEYWORDS, "f1.500000", 3},
      {".5", KEYWORDS, nullptr, 0},
      {"a + ", KEYWORDS, nullptr, 0},
      {"a b", KEYWORDS, "a", 1},
      {"  a  ", KEYWORDS, "a", 3},
      {"", KEYWORDS, nullptr, 0},
      // Integers are read exactly and wrap to 32 bits.
      {"16777217", KEYWORDS, "16777217", 8},
      {"2147483647", KEYWORDS, "2147483647", 10},
      {"2147483648", KEYWORDS, "-2147483648", 10},
      {"4294967297", KEYWORDS, "1", 10},
      {"caf\xE9", KEYWORDS, "caf", 3},  // a character above '~' ends the name
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    ExprParser parser;
    parser.SetCSyntax(c.syntax != KEYWORDS);
    parser.SetDottedNames(c.syntax == DOTTED);
    size_t pos = 0;
    ExprPtr tree = parser.Parse(c.text, pos);
    if (!c.tree) {
      EXPECT_FALSE(tree) << Dump(tree.get());
      // A failed parse must leave the position where it was, even if it had read several tokens.
      EXPECT_EQ(pos, 0u);
      continue;
    }
    ASSERT_TRUE(tree);
    EXPECT_EQ(Dump(tree.get()), c.tree);
    EXPECT_EQ(pos, c.end);
  }
}

TEST(ExprParser, StartsAtTheGivenPosition) {
  ExprParser parser;
  // Offset 5 is the opening quote of 'a'; the expression ends with b at offset 11, so pos becomes
  // 12, that of the semicolon.
  size_t pos = 5;
  ExprPtr tree = parser.Parse("x := 'a' + b; rest", pos);
  ASSERT_TRUE(tree);
  EXPECT_EQ(Dump(tree.get()), "(+ 'a' b)");
  EXPECT_EQ(pos, 12u);
}

// The parentheses and the signs exceed kMaxNesting. The chain of additions has no nesting in its
// text, but its tree grows one level to the left with each operator, so kMaxOperators has to stop
// it. A failure leaves pos at 0, ready for the next text.
TEST(ExprParser, HostileNestingFailsInsteadOfExhaustingTheStack) {
  ExprParser parser;
  std::string deep(100000, '(');
  size_t pos = 0;
  EXPECT_FALSE(parser.Parse(deep + "1", pos));
  std::string negations;
  for (int i = 0; i < 100000; ++i) negations += "-";
  EXPECT_FALSE(parser.Parse(negations + "1", pos));
  std::string chain = "1";
  for (int i = 0; i < 100000; ++i) chain += "+1";
  EXPECT_FALSE(parser.Parse(chain, pos));
  // Well within the limits.
  std::string fine = std::string(100, '(') + "1" + std::string(100, ')');
  pos = 0;
  EXPECT_TRUE(parser.Parse(fine, pos));
  EXPECT_EQ(pos, fine.size());
}

TEST(ExprNode, CopyTextAndTakers) {
  ExprParser parser;
  size_t pos = 0;
  ExprPtr tree = parser.Parse("f(a, 'x') + b[2]", pos);
  ASSERT_TRUE(tree);
  int binding = 0;
  // The address is only a recognizable word: a copy must carry the binding along while its nodes
  // are new ones.
  tree->left->cacheA = &binding;
  ExprPtr copy = expr_Copy(tree.get());
  EXPECT_EQ(Dump(copy.get()), Dump(tree.get()));
  EXPECT_EQ(copy->left->cacheA, &binding);
  EXPECT_NE(copy->left.get(), tree->left.get());

  EXPECT_EQ(expr_ToText(expr_NewInteger(-5).get()), "-5");
  EXPECT_EQ(expr_ToText(expr_NewReal(2.5f).get()), "2.500000");
  EXPECT_EQ(expr_ToText(expr_NewString("s").get()), "s");
  EXPECT_EQ(expr_ToText(expr_NewBoolean(1).get()), "TRUE");
  EXPECT_EQ(expr_ToText(expr_NewName("n", nullptr).get()), "");
  EXPECT_EQ(expr_ToText(nullptr), "");
  EXPECT_EQ(expr_TakeTruth(expr_NewBoolean(1)), 1);
  // An integer's truth is its own value, 7 and not 1, while a string counts as 0.
  EXPECT_EQ(expr_TakeTruth(expr_NewInteger(7)), 7);
  EXPECT_EQ(expr_TakeTruth(expr_NewString("x")), 0);
  EXPECT_EQ(expr_TakeFloat(expr_NewInteger(3)), 3.0f);
  EXPECT_EQ(expr_IsNonZero(expr_NewReal(0.0f).get()), 0);
  EXPECT_EQ(expr_IsNonZero(expr_NewInteger(2).get()), 1);
}

}  // namespace
