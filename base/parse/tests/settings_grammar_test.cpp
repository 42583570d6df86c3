// The settings-file assignment grammar on the engine.
#include <gtest/gtest.h>

#include "base/parse/parser.h"
#include "base/parse/parser_table.h"
#include "settings_table.inc"

namespace {

struct AssignmentCase {
  const char* line;
  int result;
  size_t end;
  const char* name;   // nullptr: no assignment
  const char* value;  // the value's text
};

// One parser serves all the lines, so items left over from an earlier line would show up in a
// later case.
TEST(SettingsGrammar, AssignmentLines) {
  const AssignmentCase cases[] = {
      {"editor := 'vi';", 0, 15, "editor", "vi"},
      {"  n := 5", 0, 8, "n", "5"},
      {"a := 'x'   ", 0, 11, "a", "x"},  // blanks before the final LAMBDA are consumed
      {"t := TRUE; trailing", 0, 10, "t", "TRUE"},
      {"s := 'it''s'", 0, 12, "s", "it's"},
      {"! comment", 0, 0, nullptr, nullptr},
      {"", 0, 0, nullptr, nullptr},
      {"name = 'x'", 0, 0, nullptr, nullptr},
  };
  Parser parser;
  // Skipping blanks is what lets "  n := 5" begin with spaces.
  parser.Init(true, true, settings_table);
  for (const AssignmentCase& c : cases) {
    SCOPED_TRACE(c.line);
    size_t pos = 0;
    ASSERT_EQ(parser.Parse(c.line, pos), c.result);
    EXPECT_EQ(pos, c.end);
    // A line that is no assignment still returns 0; only the empty item list tells it apart.
    if (!c.name) {
      EXPECT_TRUE(parser.AtEnd(0));
      continue;
    }
    ASSERT_EQ(parser.ItemCode(0), 1);
    EXPECT_EQ(parser.TakeText(0), c.name);
    ASSERT_EQ(parser.ItemCode(1), 2);
    // The temporary tree lives until the end of this statement, so the raw pointer stays valid
    // during the call.
    EXPECT_EQ(expr_ToText(parser.ItemValue(1).get()), c.value);
    EXPECT_TRUE(parser.AtEnd(2));
  }
}

}  // namespace
