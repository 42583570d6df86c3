/*
 * Checks how the text of one entry is recognised as a directive. Parse returns a kind number, 0
 * for text that is no directive, and leaves what it found in the fields of the same object, where
 * the tests read it. The value behind an equals sign is taken by a separate function, or by Value
 * once Parse has run on the text.
 */
#include "base/names/entry_directive.h"

#include <gtest/gtest.h>

namespace {

TEST(EntryDirective, ParsesEveryKind) {
  struct Case {
    const char* text;
    int kind;
    int number;
    const char* keyword;
    const char* name;
  };
  const Case cases[] = {
      {"%+", 6, 0, "", ""},
      {"%- a comment", 1, 0, "", ""},
      {"%<-", 2, 0, "", ""},
      {"%>-", 3, 0, "", ""},
      {"%<<", 12, 0, "", ""},
      {"%>>", 13, 0, "", ""},
      {"%<\"", 8, 0, "", ""},
      {"%>\"", 9, 0, "", ""},
      {"%\"", 7, 0, "", ""},
      {"%?", 20, 0, "", ""},
      {"%<12, GRAPHIC, pic>", 15, 12, "", "pic"},
      {"%< 3", 16, 3, "", ""},
      {"%<IGNORE", 12, 0, "", ""},
      {"%<EQUATION>", 24, 0, "", ""},
      {"%<equation", 16, 0, "", ""},
      {"%>7", 17, 7, "", ""},
      {"%> ignore", 13, 0, "", ""},
      {"%(AUTHOR)= Jane", 19, 0, "AUTHOR", ""},
      {"%D", 10, 0, "", ""},
      {"% dummy", 10, 0, "", ""},
      {"%LS", 22, 0, "", ""},
      {"%n", 11, 0, "", ""},
      {"%PS some text %<42>", 21, 42, "", ""},
      {"%PS no number", 21, 0, "", ""},
      {"%IF os = 'linux';", 5, 0, "", ""},
      {"%define site = 'north'", 4, 0, "", "site"},
      {"%DE x = 1", 0, 0, "", ""},   // DEFINE is written in full
      {"%IFX", 0, 0, "", ""},
      {"%unknown", 0, 0, "", ""},
      {"text", 0, 0, "", ""},
      {" %D", 0, 0, "", ""},
  };
  // One object serves all cases, so Parse must clear what the last text left: "%<12, GRAPHIC,
  // pic>" sets number 12 and name "pic", and "%< 3" right after it must give 3 and an empty name.
  EntryDirective directive;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(directive.Parse(c.text), c.kind);
    EXPECT_EQ(directive.number, c.number);
    EXPECT_EQ(directive.keyword, c.keyword);
    EXPECT_EQ(directive.name, c.name);
  }
}

TEST(EntryDirective, KeepsExpressionAndEnd) {
  EntryDirective directive;
  std::string text = "%IF os = 'linux'; name := 'value';";
  ASSERT_EQ(directive.Parse(text), 5);
  ASSERT_NE(directive.expression, nullptr);
  EXPECT_EQ(directive.expression->op, OP_EQUAL);
  // The end offset lies just behind the ';', so the blank before "name" still belongs to the rest.
  EXPECT_EQ(text.substr(directive.end), " name := 'value';");
  // Without the closing '>' the kind is 16, not the 15 of the closed form in the table above.
  EXPECT_EQ(directive.Parse("%<1, GRAPHIC"), 16);
  EXPECT_EQ(directive.flag, 1);
}

TEST(EntryDirective, ValuesFollowTheEqualsSign) {
  EXPECT_EQ(entry_DirectiveValue("= Jane"), "Jane");
  // The value starts behind the '=', loses the blanks around it and stops before a "%-" comment.
  EXPECT_EQ(entry_DirectiveValue(" = final %- old"), "final");
  EXPECT_EQ(entry_DirectiveValue("=   spaced value \t "), "spaced value");
  EXPECT_EQ(entry_DirectiveValue("no equals"), "");
  EntryDirective directive;
  std::string text = "%(status) = final %- old";
  ASSERT_EQ(directive.Parse(text), 19);
  EXPECT_EQ(directive.Value(text), "final");
}

}  // namespace
