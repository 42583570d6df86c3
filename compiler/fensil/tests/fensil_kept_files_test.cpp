// fensil, and vinta through it, keep the files they did not make: a LOWEST
// run removes only the xtr file it made itself, a write-protected file is
// not written over (by root nor by its owner), and a name the run made up
// is written only as a regular file of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

constexpr char kBanner[] = "Fensil R7A - document compiler\n";

class FensilKeeps : public ::testing::Test {
 protected:
  // fensil or vinta (which finds fensil on PATH) in the folder `dir`, as
  // root or as uid 65534.
  ToolRun Run(const std::string& program, const std::vector<std::string>& args, const std::string& dir,
              bool as_nobody = false) {
    const std::string path = std::filesystem::path(KV_FENSIL).parent_path().string() + ":/usr/bin:/bin";
    std::vector<std::string> argv = args;
    if (as_nobody) argv.insert(argv.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    return RunTool(as_nobody ? "/usr/bin/setpriv" : program, argv,
                   {"PATH=" + path, "HOME=" + P(dir), "ORVA_CACHE=" + P(dir) + "/cache"}, P(dir));
  }
  std::string P(const std::string& name) { return tree_.Path(name); }
  std::set<std::string> Listing(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(P(dir))) {
      if (entry.path().filename() != "cache") names.insert(entry.path().filename().string());
    }
    return names;
  }
  static mode_t Mode(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
  }

  TempTree tree_;
};

// Beside the output a user's own `note.xtr`, a read-only one and one that is
// a link to a file elsewhere: each stays byte for byte (the link and what it
// names too), and no xtr file of the run is left behind.
TEST_F(FensilKeeps, ALowestRunRemovesOnlyTheXtrFileItMade) {
  tree_.Write("elsewhere/target", "NAMED BY THE LINK\n");
  const struct {
    std::string program;
    std::vector<std::string> options;
  } programs[] = {{KV_FENSIL, {"-dir=low"}}, {KV_VINTA, {}}};
  for (const auto& program : programs) {
    for (const std::string kind : {"own", "read-only", "link"}) {
      const std::string dir = std::filesystem::path(program.program).filename().string() + "-" + kind;
      SCOPED_TRACE(dir);
      tree_.Write(dir + "/note.txt", "hello\nworld\n");
      if (kind == "link") {
        ASSERT_EQ(::symlink(P("elsewhere/target").c_str(), P(dir + "/note.xtr").c_str()), 0);
      } else {
        tree_.Write(dir + "/note.xtr", "MINE\n");
        if (kind == "read-only") {
          ASSERT_EQ(::chmod(P(dir + "/note.xtr").c_str(), 0444), 0);
        }
      }
      std::vector<std::string> args = {"note.txt"};
      args.insert(args.end(), program.options.begin(), program.options.end());
      ToolRun run = Run(program.program, args, dir);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(run.err, kBanner + P(dir + "/note.pri") + "\n");
      EXPECT_EQ(tree_.Read(dir + "/note.pri"), "hello\r\nworld\r\n");
      if (kind == "link") {
        EXPECT_TRUE(std::filesystem::is_symlink(P(dir + "/note.xtr")));
        EXPECT_EQ(tree_.Read("elsewhere/target"), "NAMED BY THE LINK\n");
      } else {
        EXPECT_EQ(tree_.Read(dir + "/note.xtr"), "MINE\n");
        EXPECT_EQ(Mode(P(dir + "/note.xtr")), kind == "read-only" ? 0444u : 0644u);
      }
      EXPECT_EQ(Listing(dir), (std::set<std::string>{"note.txt", "note.pri", "note.xtr"}));
    }
  }
}

// A write-protected output or xtr file, named or under its default name, is
// refused naming it, before anything is written: by root, which the kernel
// would let write, and by an owner that may not.
TEST_F(FensilKeeps, AWriteProtectedFileIsNotWrittenOver) {
  const struct {
    std::string what;
    std::string program;
    std::vector<std::string> args;
    std::string protected_file;
  } cases[] = {
      {"a named output", KV_FENSIL, {"note.txt", "-output=x.pri"}, "x.pri"},
      {"the default output", KV_FENSIL, {"note.txt"}, "note.pri"},
      {"vinta's default output", KV_VINTA, {"note.txt"}, "note.pri"},
      {"the default xtr file", KV_FENSIL, {"note.txt", "-dir=ascii"}, "note.xtr"},
      {"a named xtr file", KV_FENSIL, {"note.txt", "-dir=low", "-xtrfile=x.xtr"}, "x.xtr"},
  };
  ASSERT_EQ(::chmod(tree_.Root().c_str(), 0755), 0);
  int n = 0;
  for (const auto& c : cases) {
    for (const bool as_nobody : {false, true}) {
      const std::string dir = "case" + std::to_string(n++);
      SCOPED_TRACE(c.what + (as_nobody ? " as uid 65534" : " as root"));
      tree_.Write(dir + "/note.txt", "hello\n");
      tree_.Write(dir + "/" + c.protected_file, "KEPT\n");
      const std::string kept = P(dir + "/" + c.protected_file);
      ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
      if (as_nobody) {
        for (const std::string& name : {std::string(), std::string("/note.txt"), "/" + c.protected_file})
          ASSERT_EQ(::chown(P(dir + name).c_str(), 65534, 65534), 0) << name;
      }
      const std::set<std::string> before = Listing(dir);
      ToolRun run = Run(c.program, c.args, dir, as_nobody);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.err, kBanner + std::string("Write file: ") + kept + ": the file is write-protected\n");
      EXPECT_EQ(tree_.Read(dir + "/" + c.protected_file), "KEPT\n");
      EXPECT_EQ(Mode(kept), 0444u);
      EXPECT_EQ(Listing(dir), before);
    }
  }
}

// Under a name the user never gave, a link or a FIFO is refused naming it,
// nothing written; a name the user gave still writes what a link names.
TEST_F(FensilKeeps, ANameTheRunMadeUpIsWrittenOnlyAsAFileOfItsOwn) {
  tree_.Write("elsewhere/target", "NAMED BY THE LINK\n");
  const struct {
    std::string what;
    std::string program;
    std::vector<std::string> args;
    std::string node;  // the name that is a link or a FIFO
    bool fifo;
  } cases[] = {
      {"the default output a link", KV_FENSIL, {"note.txt"}, "note.pri", false},
      {"vinta's default output a link", KV_VINTA, {"note.txt"}, "note.pri", false},
      {"the default output a FIFO", KV_FENSIL, {"note.txt"}, "note.pri", true},
      {"the default xtr file a link", KV_FENSIL, {"note.txt", "-dir=ascii"}, "note.xtr", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string dir = "case" + std::to_string(n++);
    SCOPED_TRACE(c.what);
    tree_.Write(dir + "/note.txt", "hello\n");
    const std::string node = P(dir + "/" + c.node);
    ASSERT_EQ(c.fifo ? ::mkfifo(node.c_str(), 0644) : ::symlink(P("elsewhere/target").c_str(), node.c_str()), 0);
    const std::set<std::string> before = Listing(dir);
    ToolRun run = Run(c.program, c.args, dir);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, kBanner + std::string("not a regular file: ") + node + "\n");
    EXPECT_EQ(tree_.Read("elsewhere/target"), "NAMED BY THE LINK\n");
    EXPECT_EQ(Listing(dir), before);
  }
  // Named by the user, the link is followed as it always was.
  tree_.Write("given/note.txt", "hello\n");
  ASSERT_EQ(::symlink(P("elsewhere/target").c_str(), P("given/out.pri").c_str()), 0);
  ToolRun run = Run(KV_FENSIL, {"note.txt", "-output=out.pri"}, "given");
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(tree_.Read("elsewhere/target"), "hello\r\n");
  EXPECT_TRUE(std::filesystem::is_symlink(P("given/out.pri")));
}

}  // namespace
