// Command lines built by CmdLine come back through the command parser as
// exactly the arguments that were put in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dispatch/execute_command.h"
#include "objects/model/cmd_line.h"

namespace {

TEST(CmdLineTest, ArgumentsSurviveTheCommandParser) {
  struct Case {
    std::vector<std::string> args;
  };
  // Covers quotes inside an argument, bare words such as forced, a carriage return, and empty
  // arguments in first and last place. For example, a"b is written as "a""b" and must come back as
  // a"b.
  const std::vector<Case> cases = {
      {{"p", "1.0"}},
      {{"a\"b", "c"}},
      {{"x\" forced", "y"}},
      {{"two words", "\"\""}},
      {{"forced", "keeplock"}},
      {{"line\rend", "v"}},
      {{"", "v"}},
      {{"p", ""}},
  };
  for (const Case& c : cases) {
    CmdLine line("set version");
    for (const std::string& arg : c.args) line.Arg(arg);
    // Starts below the valid range, so the check for 0 or more shows that the parser set it.
    int index = -1;
    CommandArgs parsed;
    ASSERT_EQ(ParseCommandLine(line.Text(), index, parsed), 0) << line.Text();
    EXPECT_GE(index, 0) << line.Text();
    EXPECT_EQ(parsed, c.args) << line.Text();
  }
}

TEST(CmdLineTest, LinesWithoutQuotesKeepTheirForm) {
  EXPECT_EQ(CmdLine("set path").Arg("n").Arg("v").Text(), "set path \"n\" \"v\"");
  // Word() adds its text bare, while Arg() always puts quotes around it.
  EXPECT_EQ(CmdLine("show filespec").Arg("p/a.txt;1").Word("All").Text(), "show filespec \"p/a.txt;1\" All");
  EXPECT_EQ(CmdLine::Quote("a\"b"), "\"a\"\"b\"");
}

}  // namespace
