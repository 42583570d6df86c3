// A mount table that is the program's own log: the personal mount.cfg a
// link to /proc/self/fd/2 (or 1) while standard error (or output) goes to a
// shell's log file. Read as the table, each line of the log would be warned
// about into the log and read again, without end; every program that loads
// the tables refuses the file instead, naming it and the cause, and ends at
// once with the log holding its few lines.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

TEST(OwnLog, AMountTableThatIsTheProgramsOwnLogIsRefusedAtOnce) {
  TempTree tree;
  tree.Write("f.txt", "f\n");
  tree.Write("words.grm", "TABBEGIN words\nSTATE FIRST 20\nTRANS EOS PARSEEXIT 0 0\nTABEND\n");
  tree.Write("Xakefile", "all: f.txt\n");
  const std::string level = tree.Path("mount.cfg");
  struct Program {
    std::string name;
    std::string path;
    std::vector<std::string> args;
    std::string refusal;  // before ": <file>: the file standard ... writes"
    bool fails;           // whether the run itself fails on it
  };
  const std::vector<Program> programs = {
      {"porwick", KV_PROGRAM_PORWICK, {}, "Open mount file", true},
      {"porwick -add", KV_PROGRAM_PORWICK, {"-add", "c:", "d:"}, "Open mount file", true},
      {"fensil", KV_PROGRAM_FENSIL, {"f.txt"}, "Open file", true},
      {"kivrasto", KV_PROGRAM_KIVRASTO, {"show", "filespec", "f.txt"}, "Open file", false},
      {"tolbun", KV_PROGRAM_TOLBUN, {}, "Open file", false},
      {"quismo", KV_PROGRAM_QUISMO, {"words.grm", "-output=words.h"}, "Open file", false},
  };
  const struct Stream {
    int fd;
    std::string redirection;
    std::string what;
  } streams[] = {{2, "2>", "standard error"}, {1, ">", "standard output"}};
  for (const Stream& stream : streams) {
    ASSERT_EQ(::unlink(level.c_str()) == 0 || errno == ENOENT, true);
    ASSERT_EQ(::symlink(("/proc/self/fd/" + std::to_string(stream.fd)).c_str(), level.c_str()), 0);
    for (const Program& p : programs) {
      SCOPED_TRACE(p.name + " " + stream.redirection);
      // A log whose first line is no table entry: each read of it as the
      // table warns once more into it.
      tree.Write("run.log", "bogus\n");
      std::vector<std::string> args = {"-c", "exec \"$0\" \"$@\" " + stream.redirection + "> run.log", p.path};
      args.insert(args.end(), p.args.begin(), p.args.end());
      const auto start = std::chrono::steady_clock::now();
      const ToolRun run =
          RunTool("/bin/sh", args, {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "CILBASE=" + tree.Path("cil.cil")},
                  tree.Root(), 30);
      const auto took = std::chrono::steady_clock::now() - start;
      EXPECT_LT(took, std::chrono::seconds(10)) << "the log was read as the table";
      const std::string log = tree.Read("run.log") + run.err;
      EXPECT_LT(log.size(), 4096u) << log.substr(0, 2000);
      const std::string refusal = p.refusal + ": " + level + ": the file " + stream.what + " writes";
      EXPECT_NE(log.find(refusal), std::string::npos) << log;
      EXPECT_EQ(log.find("bogus: Wrong format"), std::string::npos) << "the log was read as the table:\n" << log;
      if (p.fails) {
        EXPECT_EQ(run.exit_code, 1) << log;
      }
    }
  }
  // Nothing was written over the level's link.
  struct stat status {};
  ASSERT_EQ(::lstat(level.c_str(), &status), 0);
  EXPECT_TRUE(S_ISLNK(status.st_mode));
}

}  // namespace
