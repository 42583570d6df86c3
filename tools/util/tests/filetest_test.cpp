// filetest run as a process on files whose modification times touch sets:
// exit codes, the messages on standard error, and list files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

const char kOld[] = "2020-01-01 00:00:00";
const char kMiddle[] = "2021-06-01 12:00:00";
const char kNew[] = "2022-12-31 23:59:59";

// A file of the tree with its modification time set by touch -d.
std::string Stamped(const TempTree& tree, const std::string& name, const char* when) {
  std::string path = tree.Write(name, "x");
  ToolRun touched = RunTool("/usr/bin/touch", {"-d", when, path}, {"PATH=/usr/bin:/bin", "TZ=UTC"}, "");
  EXPECT_EQ(touched.exit_code, 0) << touched.err;
  return path;
}

ToolRun RunFileTest(const TempTree& tree, const std::vector<std::string>& args) {
  return RunTool(KV_FILETEST, args, {"PATH=/usr/bin:/bin"}, tree.Root());
}

class FileTimes : public ::testing::Test {
 protected:
  void SetUp() override {
    Stamped(tree_, "old", kOld);
    Stamped(tree_, "old2", kOld);
    Stamped(tree_, "middle", kMiddle);
    Stamped(tree_, "new", kNew);
    tree_.Write("empty.lst", "");
    tree_.Write("older.lst", "old\nold2\n");
    tree_.Write("last_newer.lst", "old\nold2\nnew\n");
    tree_.Write("newer_then_missing.lst", "new\nmissing\n");
    tree_.Write("missing_then_newer.lst", "missing\nnew\n");
    tree_.Write("blank_line.lst", "old\n\nnew\n");
    tree_.Write("no_end_newer.lst", "old\nnew");
    tree_.Write("no_end_older.lst", "new\nold");
    tree_.Write("crlf_older.lst", "old\r\nold2\r\n");
    tree_.Write("crlf_newer.lst", "old\r\nnew\r\n");
  }
  TempTree tree_;
};

TEST_F(FileTimes, ExitCodesAndMessages) {
  const std::string stat_line = "Test: Error in stat for line in file!\n";
  const std::string missing = ": No such file or directory\n";
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"old", "old2"}, 0, ""},  // the same time is up to date
      {{"new", "old"}, 0, ""},
      {{"old", "new"}, 1, ""},
      {{"new", "old", "empty.lst"}, 0, ""},
      {{"middle", "old", "older.lst"}, 0, ""},
      {{"middle", "old", "last_newer.lst"}, 1, ""},
      {{"middle", "old", "newer_then_missing.lst"}, 1, ""},
      {{"middle", "old", "missing_then_newer.lst"}, 2, stat_line + "filetest: missing" + missing},
      {{"middle", "old", "blank_line.lst"}, 2, stat_line + "filetest: " + missing},
      {{"middle", "old", "no_end_newer.lst"}, 1, ""},
      {{"middle", "old", "no_end_older.lst"}, 1, ""},
      {{"new", "old", "no_end_older.lst"}, 0, ""},
      {{"middle", "old", "crlf_older.lst"}, 0, ""},
      {{"middle", "old", "crlf_newer.lst"}, 1, ""},
      // A later second file decides before the list is opened.
      {{"old", "new", "no_such.lst"}, 1, ""},
      {{"middle", "old", "no_such.lst"}, 2, "Test: Error in fopen!\nfiletest: no_such.lst" + missing},
      // A directory would read as an empty list.
      {{"middle", "old", "."}, 2, "Test: Error in fopen!\nfiletest: .: Is a directory\n"},
      {{}, 2, "Test:Should be at least 2 arguments!\n"},
      {{"old"}, 2, "Test:Should be at least 2 arguments!\n"},
      {{"missing", "old"}, 2, "Test: Error in stat for first arg!\nfiletest: missing" + missing},
      {{"old", "missing", "last_newer.lst"}, 2, "Test: Error in stat for second arg!\nfiletest: missing" + missing},
      {{"new", "old", "older.lst", "ignored"}, 0, ""},
  };
  for (const auto& c : cases) {
    std::string shown;
    for (const std::string& arg : c.args) shown += arg + " ";
    ToolRun run = RunFileTest(tree_, c.args);
    EXPECT_EQ(run.exit_code, c.code) << shown;
    EXPECT_EQ(run.err, c.err) << shown;
    EXPECT_EQ(run.out, "") << shown;
  }
}

// A name with a trailing dot is the file of exactly that name, on the
// command line and in the list: beside the new "t" the old "t." is read,
// and a missing "n." beside an existing "n" is a failure naming it.
TEST_F(FileTimes, ANameWithATrailingDotIsThatFile) {
  Stamped(tree_, "t", kNew);
  Stamped(tree_, "t.", kOld);
  Stamped(tree_, "n", kOld);
  tree_.Write("dotted.lst", "t.\n");
  tree_.Write("missing.lst", "n.\n");
  const std::string missing = ": No such file or directory\n";
  const struct {
    std::vector<std::string> args;
    int code;
    std::string err;
  } cases[] = {
      {{"t.", "middle"}, 1, ""},
      {{"t", "middle"}, 0, ""},
      {{"middle", "t."}, 0, ""},
      {{"middle", "old", "dotted.lst"}, 0, ""},
      {{"n.", "old"}, 2, "Test: Error in stat for first arg!\nfiletest: n." + missing},
      {{"old", "n."}, 2, "Test: Error in stat for second arg!\nfiletest: n." + missing},
      {{"new", "old", "missing.lst"}, 2, "Test: Error in stat for line in file!\nfiletest: n." + missing},
  };
  for (const auto& c : cases) {
    ToolRun run = RunFileTest(tree_, c.args);
    EXPECT_EQ(run.exit_code, c.code) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(run.err, c.err) << c.args[0] << " " << c.args[1];
  }
}

TEST_F(FileTimes, AListLineNamesOneFileWhateverItsLength) {
  // A path of 400 characters, well over what a fixed line buffer would hold.
  std::string deep;
  while (deep.size() < 380) deep += "directory_" + std::to_string(deep.size()) + "/";
  std::string name = deep + std::string(400 - deep.size(), 'f');
  ASSERT_EQ(name.size(), 400u);
  Stamped(tree_, name, kNew);
  tree_.Write("long.lst", "old\r\n" + name + "\r\n");
  EXPECT_EQ(RunFileTest(tree_, {"middle", "old", "long.lst"}).exit_code, 1);
  EXPECT_EQ(RunFileTest(tree_, {"new", "old", "long.lst"}).exit_code, 0);
  // The name cut anywhere names no file.
  tree_.Write("cut.lst", name.substr(0, 253) + "\n");
  ToolRun run = RunFileTest(tree_, {"new", "old", "cut.lst"});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.err, "Test: Error in stat for line in file!\nfiletest: " + name.substr(0, 253) +
                         ": No such file or directory\n");
}

}  // namespace
