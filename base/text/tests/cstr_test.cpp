/*
 * Checks the C-string helpers, largely through tables of inputs and expected answers: wildcard
 * matching, integer parsing, float formatting, tokens, in-place edits and display names. The token
 * test resets the position that cstr_Token keeps between calls before it starts. The editing test
 * sends one string through a chain of changes, so each expected text depends on the lines above
 * it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/cstr.h"

namespace {

// An empty pattern matches any text, and a backslash makes the next wildcard literal. In "abcbc"
// against "a*bc" the star must give up its first stop at "bc" and stretch to the last one, since
// the match has to end with the text.
TEST(WildMatch, Table) {
  struct Case {
    const char* text;
    const char* pattern;
    int expected;
  } cases[] = {
      {"abc", "a*c", 1},   {"ac", "a*c", 1},       {"abd", "a*c", 0},     {"x.svx", "*.svx", 1},
      {"x.svxb", "*.svx", 0}, {"", "?", 0},        {"a", "?", 1},         {"*", "\\*", 1},
      {"a", "\\*", 0},     {"", "", 1},            {"anything", "", 1},   {"", "***", 1},
      {"abcbc", "a*bc", 1}, {"ab", "a*b*", 1},     {"a?", "a\\?", 1},     {"ab", "a\\?", 0},
      {"mississippi", "m*iss*ppi", 1},             {"abc", "ABC", 0},
      // A star and a plain ending.
      {".oaf", "*.oaf", 1}, {"x.OAF", "*.oaf", 0}, {"oaf", "*.oaf", 0},   {"x.oaf.oaf", "*.oaf", 1},
      {"x.oafy", "*.oaf", 0}, {"ab?", "*\\?", 1},  {"abc", "*?", 1},      {"", "*x", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(cstr_WildMatch(c.text, c.pattern), c.expected) << c.text << " ~ " << c.pattern;
  EXPECT_EQ(cstr_HasWildcard("a?b"), 1);
  EXPECT_EQ(cstr_HasWildcard("ab"), 0);
}

// Signs are accepted, but blanks, leading zeros and values outside 32 bits are refused. The
// smallest int is written as -2147483647 - 1 because 2147483648 does not fit an int.
TEST(ToInt, StrictDecimalIn32Bits) {
  struct Case {
    const char* text;
    int accepted;
    int value;
  } cases[] = {
      {"-5", 1, -5},   {"+5", 1, 5},         {"0", 1, 0},      {"007", 0, 0},
      {" 5", 0, 0},    {"5 ", 0, 0},         {"", 0, 0},       {"-", 0, 0},
      {"x1", 0, 0},    {"2147483647", 1, 2147483647},          {"2147483648", 0, 0},
      {"-2147483648", 1, -2147483647 - 1},   {"-2147483649", 0, 0},
      {"99999999999999999999", 0, 0},        {"12a", 0, 0},    {"+-1", 0, 0},
  };
  for (const auto& c : cases) {
    // 77 is a marker: it must survive each refused text, so callers can preset a default.
    int value = 77;
    EXPECT_EQ(cstr_ToInt(c.text, value), c.accepted) << "'" << c.text << "'";
    EXPECT_EQ(value, c.accepted ? c.value : 77) << "'" << c.text << "'";
  }
}

TEST(FormatFloat, FiveDecimals) {
  struct Case {
    float value;
    const char* text;
  } cases[] = {{2.5f, "2.50000"}, {-0.05f, "-0.05000"}, {2.999999f, "3.00000"}, {0.0f, "0.00000"},
               {-0.000001f, "-0.00000"}, {123.456f, "123.45600"}, {5e9f, "5000000000.00000"}};
  for (const auto& c : cases) EXPECT_EQ(cstr_FormatFloat(c.value, 5), c.text);
  // 1.25 is exact in binary, so this is a true tie, and it rounds up to 1.3 rather than to the
  // even digit.
  EXPECT_EQ(cstr_FormatFloat(1.25f, 1), "1.3");
}

TEST(Tokens, TokenKeepsEmptyTokens) {
  cstr_TokenResetForTests();
  char text[] = "a,,b";
  std::vector<std::string> got;
  // A null first argument continues in the text given before. Unlike strtok, two commas in a row
  // yield an empty token between them.
  for (char* t = cstr_Token(text, ","); t != nullptr; t = cstr_Token(nullptr, ",")) got.emplace_back(t);
  EXPECT_EQ(got, (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(cstr_Token(nullptr, ","), nullptr);
  char empty[] = "";
  EXPECT_EQ(cstr_Token(empty, ","), nullptr);
}

TEST(Tokens, TakeToken) {
  std::string token;
  const char* text = "abc;def";
  const char* rest = cstr_TakeToken(text, "", ";", token);
  EXPECT_EQ(token, "abc");
  // The returned pointer stands on the separator, not behind it; without a separator it stands on
  // the closing NUL.
  EXPECT_EQ(rest, text + 3);
  // A character from the second argument met before the separator makes the call fail with null.
  EXPECT_EQ(cstr_TakeToken("a/b;c", "/", ";", token), nullptr);
  const char* plain = "plain";
  EXPECT_EQ(cstr_TakeToken(plain, "", ";", token), plain + 5);
  EXPECT_EQ(token, "plain");
}

TEST(Editing, InPlaceHelpers) {
  std::string s = "hello  \t\n";
  EXPECT_EQ(cstr_TrimRight(s), "hello");
  EXPECT_EQ(cstr_Delete(s, 1, 2), "hlo");
  // A count reaching past the end is cut to what is there: only "o" goes.
  EXPECT_EQ(cstr_Delete(s, 2, 99), "hl");
  EXPECT_EQ(cstr_Insert("XY", s, 1), "hXYl");
  cstr_ReplaceChar(s, 2, 'Y', 'Z');
  EXPECT_EQ(s, "hXZl");
  cstr_ReplaceChar(s, -1, 'h', 'q');
  EXPECT_EQ(s, "hXZl");
  std::string r = "one two two";
  // The answer is the index just behind the replacement, 4 + 5 = 9, so a repeated search can go on
  // from there.
  EXPECT_EQ(cstr_ReplaceFirst(r, "two", "three"), 9u);
  EXPECT_EQ(r, "one three two");
  EXPECT_EQ(cstr_ReplaceFirst(r, "four", "x"), std::string::npos);
  char spaced[] = "  \t x";
  EXPECT_STREQ(cstr_SkipSpace(spaced), "x");
  char blank[] = "   ";
  EXPECT_STREQ(cstr_SkipSpace(blank), "");
  // NUL counts as a space, yet SkipSpace above still stops at the end of an all-blank text.
  EXPECT_EQ(cstr_IsSpace('\0'), 1);
  EXPECT_EQ(cstr_IsSpace('x'), 0);
}

TEST(Display, ControlNamesCharSetJoin) {
  struct Case {
    unsigned char byte;
    const char* name;
  } cases[] = {{0, "<0>"}, {1, "^A"}, {9, "<TAB>"}, {12, "<New Page>"}, {26, "^Z"}, {27, "<ESC>"},
               {31, "<31>"}, {127, "<DEL>"}, {128, "<128>"}, {130, "~B"}, {154, "~Z"}, {159, "<159>"}};
  for (const auto& c : cases) EXPECT_STREQ(cstr_ControlName(c.byte), c.name) << int(c.byte);
  EXPECT_EQ(cstr_ControlName('a'), nullptr);
  EXPECT_EQ(cstr_ControlName(160), nullptr);

  CharSet set;
  // Sixty different characters are offered, but the set stops growing at 55.
  for (int i = 0; i < 60; ++i) set.Add(static_cast<char>('0' + i));
  EXPECT_EQ(set.Length(), 55);
  set.Add('0');
  EXPECT_EQ(set.Length(), 55);
  // Find counts from 1 and answers 0 for an absent character. Removing "1" closes the gap, so "2"
  // moves from 3 to 2.
  EXPECT_EQ(set.Find('2'), 3);
  set.Remove('1');
  EXPECT_EQ(set.Find('2'), 2);
  EXPECT_EQ(set.Find('1'), 0);

  const char* args[] = {"prog", "a", "b"};
  // The first argument, the program name, is left out, so a count of 1 gives "".
  EXPECT_EQ(util_JoinArguments(3, args), "a b");
  EXPECT_EQ(util_JoinArguments(1, args), "");
}

}  // namespace
