/*
 * Checks text search in files, environment variables and the command runner against real files,
 * the real process environment and child programs. The environment tests share process-wide state,
 * so they call sys_ResetForTests at both ends and unset their variable before finishing. Text
 * inside the program is 8-bit, and whether it is recoded on the way out depends on
 * sys_SetNamesUtf8.
 */
#include "base/sys/proc/cmd_runner.h"
#include "base/sys/files/file_search.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_path.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

using FileSearch = systest::TempDirTest;

TEST_F(FileSearch, SearchesTheWholeFileIncludingNulBytes) {
  // The explicit length keeps the bytes after the first NUL: 4 + 2 + 4 + 1 + 3 = 14, plus the
  // literal's closing NUL.
  WriteRaw(Path("bin"), std::string("head\0\0tail \xC9t\xE9", 15));
  WriteRaw(Path("empty"), "");
  struct Case {
    std::string file, text;
    int ignore_case, expected;
  };
  // Ignoring case also covers accented Latin-1 letters, so E9 'T' C9 matches C9 't' E9. A NUL in
  // the sought text counts as a character, and a missing file gives 0 just as an empty one does.
  const Case cases[] = {
      {"bin", "tail", 0, 1},          {"bin", "TAIL", 0, 0},       {"bin", "TAIL", 1, 1},
      {"bin", "\xE9T\xC9", 1, 1},     {"bin", "absent", 1, 0},     {"bin", std::string("d\0", 2), 0, 1},
      {"empty", "x", 0, 0},           {"missing", "x", 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(util_FileContainsText(Path(c.file), c.text, c.ignore_case), c.expected) << c.file << " " << c.text;
  // The 16-bit overload finds "bin" although the name is given with a trailing dot.
  EXPECT_EQ(util_FileContainsText(WString(Path("bin.")), WString("TAIL \xC9"), 1), 1);
}

TEST(Environment16, WideNamesAndValues) {
  sys_ResetForTests();
  ASSERT_EQ(env_Set(WString("KV_WIDE_VAR"), WString("caf\xE9")), 0);
  WString value;
  // The variable was set in upper case, so this look-up must ignore case.
  EXPECT_EQ(env_Get(WString("kv_wide_var"), value), 1);
  EXPECT_EQ(value.View(), u"caf\u00E9");
  EXPECT_EQ(env_Get(WString("KV_NOT_SET_ANYWHERE"), value), 0);
  // A failed look-up empties the value left by the earlier one.
  EXPECT_EQ(value.Length(), 0);
  ::unsetenv("KV_WIDE_VAR");
  sys_ResetForTests();
}

TEST(Environment16, ValuesMeetTheProcessInUtf8WhenTheLocaleIsUtf8) {
  sys_ResetForTests();
  sys_SetNamesUtf8(true);
  ASSERT_EQ(env_Set("KV_UTF8_VAR", "caf\xE9 \x80"), 0);
  // Read straight from the process: E9 has become C3 A9, and 80, the euro sign, E2 82 AC.
  EXPECT_STREQ(std::getenv("KV_UTF8_VAR"), "caf\xC3\xA9 \xE2\x82\xAC");
  std::string output;
  int status = -1;
  // The child prints UTF-8, and the captured output is turned back into 8-bit text.
  ASSERT_EQ(sys_RunProgram({"printenv", "KV_UTF8_VAR"}, status, &output), 0);
  EXPECT_EQ(output, "caf\xE9 \x80\n");
  ASSERT_EQ(sys_RunProgram({"echo", "na\xEFve"}, status, &output), 0);
  EXPECT_EQ(output, "na\xEFve\n");
  ::unsetenv("KV_UTF8_VAR");
  sys_ResetForTests();
}

// Under a locale whose names are not UTF-8 a value (a scrambled password
// among them) meets the process byte for byte both ways, ESC bytes too:
// what one process sets, another reads back unchanged.
TEST(Environment16, ValuesTravelByteForByteWhenTheLocaleIsNotUtf8) {
  sys_ResetForTests();
  sys_SetNamesUtf8(false);
  // The literal is split because 'A' and 'b' are hex digits and would otherwise be read as part of
  // \x04.
  const std::string value = "a\x1B\x04" "Ab\x1B\xE9\x1B";
  ASSERT_EQ(::setenv("KV_BYTES_VAR", value.c_str(), 1), 0);
  std::string read;
  EXPECT_EQ(sys_GetEnvironment("KV_BYTES_VAR", read), 1);
  EXPECT_EQ(read, value);
  ::unsetenv("KV_BYTES_VAR");
  ASSERT_EQ(env_Set("KV_BYTES_VAR", value), 0);
  EXPECT_EQ(std::string(std::getenv("KV_BYTES_VAR")), value);
  ::unsetenv("KV_BYTES_VAR");
  sys_ResetForTests();
}

class Collect : public LineConsumer {
 public:
  // Copies the line, so it can be examined after the run.
  int Take(std::string_view line) override {
    lines.emplace_back(line);
    return 0;
  }
  std::vector<std::string> lines;
};

// Empty text gives 1 and a real command -1, with no line reaching the consumer in either case.
TEST(CmdRunnerTest, CommandTextsAreNotRun) {
  Collect collect;
  EXPECT_EQ(cmd_Runner().RunCaptured("", collect), 1);
  EXPECT_EQ(cmd_Runner().RunCaptured("echo hi", collect), -1);
  EXPECT_EQ(cmd_Runner().Start("echo hi"), -1);
  EXPECT_TRUE(collect.lines.empty());
}

}  // namespace
