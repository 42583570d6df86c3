// The merge state's file merge over a store made by the engine's commands:
// the command template is split into arguments before the paths go in, so
// a store path holding a blank stays one argument.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/db/tests/db_fixture.h"
#include "engine/dispatch/execute_command.h"
#include "objects/model/cmd_line.h"
#include "objects/dispatch/kv_merge_state.h"
#include "script/host/program_launcher.h"

namespace {

// Records launches instead of starting programs. The two launch forms go to separate lists, so a
// test can tell a command string from a ready argument vector.
class Capture final : public ProgramLauncher {
 public:
  void ForkApp(std::string_view command) override { commands.emplace_back(command); }
  void ForkArgs(const std::vector<std::string>& argv) override { started.push_back(argv); }
  void SmartOpen(std::string_view) override {}

  std::vector<std::string> commands;
  std::vector<std::vector<std::string>> started;
};

TEST(MergeStateFileMerge, PathsGoIntoTheirArgumentsWhole) {
  dbtest::DbTree db;
  const std::string store = db.Path("my store");
  std::filesystem::create_directories(store + "/wp");
  // ASSERT_EQ needs a function returning void, which the lambda supplies; a failure leaves only
  // the lambda, and the commands after it still run.
  auto run = [](const std::string& line) { ASSERT_EQ(ExecuteCommand(line), 0) << line; };
  run(CmdLine("create product").Arg("p").Arg(store).Text());
  run("update product p");
  run("create document (p;w)a.txt");
  dbtest::WriteRaw(store + "/wp/a.txt", "a\r\n");
  // r1 becomes the common ancestor: e is updated from it, then w changes a.txt again and is
  // released as r2. The merge of r2 into e therefore has three different sides.
  run("release product p w r1");
  run("update product p e r1");
  run("update document (p;e)a.txt");
  run("update product p");
  run("update document (p;w)a.txt");
  run("release product p w r2");

  Capture capture;
  ProgramLauncher* previous = SetProgramLauncher(&capture);
  KVMergeState merge("p", "e", "r2");
  const int rc = merge.FileMerge("a.txt", "merge3 $EPATH  --out=$EPATH $IPATH $APATH $EDOCID:$IDOCID:$ADOCID");
  // Restored before the first ASSERT, since a failing one returns at once and would leave the
  // launcher pointing at the dead local capture.
  SetProgramLauncher(previous);
  ASSERT_EQ(rc, 0);
  ASSERT_EQ(capture.started.size(), 1u);
  EXPECT_TRUE(capture.commands.empty());
  const std::vector<std::string>& argv = capture.started[0];
  // The double blank in the template adds no empty argument, and the blank in "my store" splits
  // none: the tool name, four path arguments and the joined ids.
  ASSERT_EQ(argv.size(), 6u);
  EXPECT_EQ(argv[0], "merge3");
  EXPECT_EQ(argv[1].rfind(store + "/", 0), 0u) << argv[1];
  EXPECT_EQ(argv[2], "--out=" + argv[1]);
  EXPECT_EQ(argv[3].rfind(store + "/", 0), 0u) << argv[3];
  EXPECT_EQ(argv[4].rfind(store + "/", 0), 0u) << argv[4];
  EXPECT_NE(argv[1], argv[3]);
  EXPECT_EQ(argv[5], "(p;e)a.txt:(p;r2)a.txt:(p;r1)a.txt");
}

TEST(MergeStateFileMerge, ArgumentsAreSubstitutedOnce) {
  // The /e path itself contains $IPATH, so a second substitution pass would show up as "/e/i".
  MergePaths paths{"/a path", "(p;r1)a", "/e$IPATH", "(p;e)a", "/i", "(p;r2)a"};
  // A replacement text holding a token is not replaced again.
  EXPECT_EQ(merge_CommandArguments(" tool\t$EPATH $EPATH$EPATH $APATH ", paths),
            (std::vector<std::string>{"tool", "/e$IPATH", "/e$IPATH/e$IPATH", "/a path"}));
  EXPECT_TRUE(merge_CommandArguments("   ", paths).empty());
}

}  // namespace
