// Token kinds of the engine on generated tables.
#include <gtest/gtest.h>

#include <string>

#include "base/parse/parser.h"
#include "base/parse/parser_table.h"

namespace {

// Each table's arrays get a namespace of their own: the transition arrays
// of every generated table are named trans1, trans2, ...
namespace tokens {
#include "tokens_table.inc"
}
namespace keywords {
#include "keywords_table.inc"
}
using keywords::keywords_table;
using tokens::tokens_table;

struct TokenCase {
  const char* input;
  int result;         // 0 or the table's error code
  size_t end;         // position after the parse
  const char* text;   // the item's text; nullptr: the item has none
};

// Every token records action 1; without skipBlanks the tokens start right
// after the selector.
TEST(EngineTokens, EachKindMatchesOrFailsInPlace) {
  const TokenCase cases[] = {
      {"any:x", 0, 5, "x"},
      {"any:", 1, 4, nullptr},
      {"ascii:x", 0, 7, nullptr},
      {"ascii:", 2, 6, nullptr},  // the end never matches a character
      {"high:\xC8", 0, 6, nullptr},
      {"char::=", 0, 7, nullptr},
      {"char::", 3, 5, nullptr},
      {"odd:\\\"\t", 0, 7, nullptr},
      {"confstr:'it''s' rest", 0, 15, "it's"},
      {"confstr:''", 0, 10, ""},
      {"confstr:'open", 4, 8, nullptr},
      {"brackets:[a]]b]", 0, 15, "a]b"},
      {"decimal:-12x", 0, 11, "-12"},
      {"decimal:+7", 0, 10, "+7"},
      {"decimal:-", 5, 8, nullptr},
      {"eos:", 0, 4, nullptr},
      {"eos:x", 6, 4, nullptr},
      {"real:1.25", 0, 9, nullptr},
      {"real:.5", 0, 7, nullptr},
      {"real:5.", 0, 7, nullptr},
      {"real:+.", 12, 5, nullptr},
      {"real:-", 12, 5, nullptr},
      {"symbol:$a_1.b", 0, 11, "$a_1"},
      {"symbol:1a", 14, 7, nullptr},
      {"paren:abc)", 0, 9, "abc"},
      {"paren:abc", 15, 6, nullptr},  // no ')' and no blank in the set
      {"paren:)", 15, 6, nullptr},    // an empty span
      {"word:abc", 0, 8, "abc"},      // a blank in the set lets the end count
      {"word:ab,c", 0, 7, "ab"},
      {"tab:a b\tc", 0, 7, "a b"},
  };
  Parser parser;
  parser.Init(false, false, tokens_table);
  for (const TokenCase& c : cases) {
    SCOPED_TRACE(c.input);
    size_t pos = 0;
    ASSERT_EQ(parser.Parse(c.input, pos), c.result);
    EXPECT_EQ(pos, c.end);
    if (c.result != 0) {
      EXPECT_TRUE(parser.AtEnd(0));
      continue;
    }
    ASSERT_FALSE(parser.AtEnd(0));
    EXPECT_EQ(parser.ItemCode(0), 1);
    EXPECT_EQ(parser.ItemHasText(0), c.text != nullptr);
    if (c.text) {
      EXPECT_EQ(parser.TakeText(0), c.text);
    }
    EXPECT_TRUE(parser.AtEnd(1));
  }
}

TEST(EngineTokens, RealsAreFloatsWithTheirSign) {
  const struct {
    const char* input;
    float value;
  } cases[] = {{"real:1.25", 1.25f}, {"real:-.5", -0.5f}, {"real:+3", 3.0f}, {"real:0.1", 0.1f}};
  Parser parser;
  parser.Init(false, false, tokens_table);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    size_t pos = 0;
    ASSERT_EQ(parser.Parse(c.input, pos), 0);
    EXPECT_EQ(parser.ItemKind(0), REAL_TOK_C);
    EXPECT_EQ(parser.ItemReal(0), c.value);
  }
}

TEST(EngineTokens, ExpressionAndFileNameItemsHoldTrees) {
  const struct {
    const char* input;
    size_t end;
    int kind;            // of the tree's root
    const char* text;    // the value as text, for value nodes
  } cases[] = {
      {"expr:1 + 2 rest", 10, EXPR_OPERATOR, ""},
      {"expr:'a''b'", 11, EXPR_STRING, "a'b"},
      {"file:'a b' c", 10, EXPR_STRING, "a b"},
      {"file:x.txt c", 10, EXPR_STRING, "x.txt"},  // not an expression as a whole
      {"file:a+b,c", 8, EXPR_OPERATOR, ""},       // an expression as a whole
      {"file:name", 9, EXPR_NAME, ""},
  };
  Parser parser;
  parser.Init(false, false, tokens_table);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    size_t pos = 0;
    ASSERT_EQ(parser.Parse(c.input, pos), 0);
    EXPECT_EQ(pos, c.end);
    EXPECT_EQ(parser.ItemKind(0), EXPR_TOK_C);  // FILENAME items too
    ExprPtr value = parser.ItemValue(0);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->kind, c.kind);
    EXPECT_EQ(expr_ToText(value.get()), c.text);
    EXPECT_FALSE(parser.ItemValue(0));  // handed over once
  }
  size_t pos = 0;
  EXPECT_EQ(parser.Parse("file:'open", pos), 8);
  pos = 0;
  EXPECT_EQ(parser.Parse("expr:+", pos), 7);
}

TEST(EngineKeywords, AbbreviationsCaseAndIdentifierEnd) {
  const struct {
    const char* input;
    bool foldCase;
    int action;  // 0: fails
    size_t end;
  } cases[] = {
      {"SHOW", false, 1, 4}, {"show", false, 0, 0}, {"show", true, 1, 4},  {"Show", true, 1, 4},
      {"sHoW", true, 1, 4},  {"IFX", true, 0, 0},   {"IF(", true, 2, 2},   {"if x", true, 2, 2},
      {"prod", true, 3, 4},  {"pr", true, 0, 0},    {"products", true, 0, 0}, {"prodx", true, 0, 0},
      {"define", true, 5, 6}, {"d", true, 4, 1},    {"defin", true, 0, 0},
  };
  Parser parser;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.input);
    parser.Init(c.foldCase, false, keywords_table);
    size_t pos = 0;
    int result = parser.Parse(c.input, pos);
    if (c.action == 0) {
      EXPECT_EQ(result, 30);
      continue;
    }
    ASSERT_EQ(result, 0);
    EXPECT_EQ(parser.ItemCode(0), c.action);
    EXPECT_EQ(pos, c.end);
  }
}

}  // namespace
