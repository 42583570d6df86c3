// tolbun as a process on a store that the console program made: product prj
// with x.c and a.c released as r1.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

class TolbunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_ = {"CILBASE=" + tree_.Path("cilbase.cil"), "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR),
            "HOME=" + tree_.Root(), "PATH=/usr/bin:/bin"};
    work_ = tree_.Dir("work");
  }

  // The store; `set_version` makes r1 the product's current version.
  void MakeStore(bool set_version) {
    const std::string store = tree_.Dir("store") + "/";
    Console({"create", "product", "prj", store});
    Console({"update", "product", "prj"});
    for (const std::string doc : {"x.c", "a.c"}) {
      Console({"create", "document", "(prj;w)" + doc});
      tooltest::WriteFile(store + "wprj/" + doc, "int " + doc.substr(0, 1) + ";\n");
    }
    Console({"release", "product", "prj", "w", "r1"});
    if (!set_version) return;
    Console({"set", "version", "prj", "r1"});
    x_ = FileSpec("(prj)x.c");
    a_ = FileSpec("(prj)a.c");
    cil_ = store + "rprj/cil.cil";
  }

  ToolRun Console(const std::vector<std::string>& words) {
    ToolRun run = RunTool(KV_KIVRASTO, words, env_, work_, 60);
    EXPECT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.out << run.err;
    return run;
  }

  std::string FileSpec(const std::string& identity) {
    std::string path = Console({"show", "filespec", identity}).out;
    while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
    EXPECT_FALSE(path.empty()) << identity;
    return path;
  }

  ToolRun Tolbun(const std::vector<std::string>& args) { return RunTool(KV_TOLBUN, args, env_, work_); }

  std::string Work(const std::string& name) const { return work_ + "/" + name; }

  TempTree tree_;
  std::vector<std::string> env_;
  std::string work_;
  std::string x_, a_, cil_;
};

TEST_F(TolbunTest, ResolvesReferencesAndGeneratesRuleCommands) {
  MakeStore(true);
  tooltest::WriteFile(Work("Xakefile"),
                      ".c.obj:\n"
                      "\tcc -c $< -o $*.obj\n"
                      "\n"
                      "x.obj: (prj)x.c\n"
                      "y.obj: (prj)x.c\n"
                      "\tcp $< y.obj\n"
                      "a.obj b.obj: (prj)a.c # (prj)x.c\n"
                      "\n"
                      "z.obj: a(prj)x.c (prj)CIL (prj)x\n");
  tooltest::WriteFile(Work("Makefile"), "old\n");
  // The default names, the input also given by its name.
  for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"-makefile=Xakefile"}}) {
    ToolRun run = Tolbun(args);
    ASSERT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("Tolbun R6D14"), std::string::npos);
    EXPECT_EQ(tooltest::ReadFile(Work("Makefile")),
              ".c.obj:\n"
              "\tcc -c $< -o $*.obj\n"
              "\n"
              "x.obj: " + x_ + "\n"
              "\tcc -c " + x_ + " -o x.obj\n"
              "y.obj: " + x_ + "\n"
              "\tcp $< y.obj\n"
              "a.obj: " + a_ + " # (prj)x.c\n"
              "\tcc -c " + a_ + " -o a.obj\n"
              "b.obj: " + a_ + " # (prj)x.c\n"
              "\tcc -c " + a_ + " -o b.obj\n"
              "\n"
              "z.obj: a(prj)x.c " + cil_ + " " + x_ + "\n");
  }
  EXPECT_FALSE(tooltest::ReadFile(Work("Makefile.BAK")).empty());

  // make itself reads the result and runs the generated commands on the
  // real paths.
  ToolRun make = RunTool("/usr/bin/make", {"-n", "-f", "Makefile", "x.obj", "a.obj", "b.obj", "y.obj"},
                         {"PATH=/usr/bin:/bin"}, work_);
  ASSERT_EQ(make.exit_code, 0) << make.err;
  EXPECT_EQ(make.out, "cc -c " + x_ + " -o x.obj\ncc -c " + a_ + " -o a.obj\ncc -c " + a_ + " -o b.obj\ncp " +
                          x_ + " y.obj\n");
}

// The make file is written, but the run fails: make would fail on the
// unresolved names later.
TEST_F(TolbunTest, UnresolvedReferencesStayAsWrittenAndFailTheRun) {
  MakeStore(true);
  tooltest::WriteFile(Work("in.mk"), "u.obj: (prj)nope.c (nosuch)y.c (prj)x.c\n");
  ToolRun run = Tolbun({"-makefile=in.mk", "-output=out.mk"});
  ASSERT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("out.mk written, but 2 references were not resolved"), std::string::npos) << run.err;
  EXPECT_EQ(tooltest::ReadFile(Work("out.mk")), "u.obj: (prj)nope.c (nosuch)y.c " + x_ + "\n");
  EXPECT_NE(run.err.find("Tolbun: reference not resolved: (prj)nope.c"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Unknown product: nosuch"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("Tolbun: reference not resolved: (nosuch)y.c"), std::string::npos) << run.err;
}

TEST_F(TolbunTest, AHostileReferenceIsQuotedShortWithItsLine) {
  MakeStore(true);
  tooltest::WriteFile(Work("in.mk"), "x.obj: (prj)x.c\nu.obj: (" + std::string(5 << 20, 'p') + ")y.c\n");
  ToolRun run = Tolbun({"-makefile=in.mk", "-output=out.mk"});
  ASSERT_EQ(run.exit_code, 1) << run.err.substr(0, 400);
  EXPECT_NE(run.err.find("Tolbun: reference not resolved: (ppp"), std::string::npos) << run.err.substr(0, 400);
  EXPECT_NE(run.err.find("ppp... (line 2)\n"), std::string::npos) << run.err.substr(0, 400);
  EXPECT_LT(run.err.size(), 2000u);
}

TEST_F(TolbunTest, WithoutACurrentVersionNothingResolves) {
  MakeStore(false);
  tooltest::WriteFile(Work("Xakefile"), "x.obj: (prj)x.c\n");
  ToolRun run = Tolbun({});
  ASSERT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(tooltest::ReadFile(Work("Makefile")), "x.obj: (prj)x.c\n");
  EXPECT_NE(run.err.find("A default version is not set for product prj"), std::string::npos) << run.err;
}

TEST_F(TolbunTest, FailuresEndWithExitCodeOneAndKeepTheMakefile) {
  tooltest::WriteFile(Work("Xakefile"), "all:\n");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"-makefile=missing.mk"}, "Tolbun: cannot open missing.mk"},
      {{"-makefile:Xakefile"}, "??"},
      {{"-makefile="}, "??"},
      {{"-bogus=1"}, "??"},
      {{"Xakefile"}, "??"},
      {{"-output=nodir/Makefile"}, "Tolbun: cannot write"},
  };
  for (const Case& c : cases) {
    tooltest::WriteFile(Work("Makefile"), "old\n");
    ToolRun run = Tolbun(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.args[0] << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args[0] << ": " << run.err;
    EXPECT_EQ(tooltest::ReadFile(Work("Makefile")), "old\n") << c.args[0];
  }

  // A write-protected make file is not replaced.
  ASSERT_EQ(::chmod(Work("Makefile").c_str(), 0444), 0);
  ToolRun run = Tolbun({});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("Tolbun: cannot write " + Work("Makefile") + ": the file is write-protected\n"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(tooltest::ReadFile(Work("Makefile")), "old\n");
  struct stat st {};
  ASSERT_EQ(::stat(Work("Makefile").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
}

// A make file named with a trailing dot is the file of exactly that name:
// beside "mk" the typed "mk." is read, and a "q." that is not there is
// refused naming it rather than read as the "q" beside it. The output is
// never named with a dot: a typed "Makefile." is read and "Makefile"
// written beside it, and an output named with a trailing dot (on it or on
// a folder) is refused before anything is written.
TEST_F(TolbunTest, ANameTypedWithATrailingDotIsThatFileOrRefused) {
  const std::string banner = "Tolbun R6D14 - make-file generator\n";
  tooltest::WriteFile(Work("mk"), "all: plain\n");
  tooltest::WriteFile(Work("mk."), "all: dotted\n");
  tooltest::WriteFile(Work("Makefile."), "all: dotted Makefile\n");
  tooltest::WriteFile(Work("q"), "all: not q.\n");
  tooltest::WriteFile(Work("keep"), "kept\n");
  tree_.Dir("work/sub");
  const struct {
    std::vector<std::string> args;
    std::string output, text;
  } made[] = {
      {{"-makefile=mk.", "-output=out.mk"}, "out.mk", "all: dotted\n"},
      {{"-makefile=Makefile."}, "Makefile", "all: dotted Makefile\n"},
  };
  for (const auto& c : made) {
    ToolRun run = Tolbun(c.args);
    ASSERT_EQ(run.exit_code, 0) << c.args[0] << ": " << run.err;
    EXPECT_EQ(run.err, banner + "Tolbun: " + Work(c.output) + " written\n");
    EXPECT_EQ(tooltest::ReadFile(Work(c.output)), c.text) << c.args[0];
  }
  EXPECT_EQ(tooltest::ReadFile(Work("Makefile.")), "all: dotted Makefile\n");

  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"-makefile=q.", "-output=q.mk"}, "Tolbun: cannot open q.: No such file or directory"},
      {{"-makefile=mk", "-output=keep."}, "Error: output file name ends in a dot: keep."},
      {{"-makefile=mk", "-output=sub./keep"}, "Error: output file name has a folder ending in a dot: sub./keep"},
  };
  for (const auto& c : refused) {
    ToolRun run = Tolbun(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.args.back();
    EXPECT_EQ(run.err, banner + c.message + "\n");
  }
  EXPECT_EQ(tooltest::ReadFile(Work("keep")), "kept\n");
  for (const char* absent : {"keep.", "keep.BAK", "q.mk", "sub/keep"})
    EXPECT_FALSE(std::filesystem::exists(Work(absent))) << absent;
}

// An output named in another case than the user's file there (OWN.TXT
// beside own.txt) writes that file: the message names it and the backup
// that keeps its old text byte for byte.
TEST_F(TolbunTest, AnOutputInAnotherCaseKeepsTheOldTextNamed) {
  tooltest::WriteFile(Work("mk"), "all: plain\n");
  tooltest::WriteFile(Work("own.txt"), "MINE of the user\n");
  ToolRun run = Tolbun({"-makefile=mk", "-output=OWN.TXT"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, "Tolbun R6D14 - make-file generator\nTolbun: " + Work("OWN.TXT") + " is the file " +
                         Work("own.txt") + ", in another case: its old text kept as " + Work("own.BAK") +
                         "\nTolbun: " + Work("own.txt") + " written\n");
  EXPECT_EQ(tooltest::ReadFile(Work("own.BAK")), "MINE of the user\n");
  EXPECT_EQ(tooltest::ReadFile(Work("own.txt")), "all: plain\n");
}

// The old make file is kept under a name that holds no other file: a
// user's own a.BAK, the backup of a.mk beside that of a.txt, and what a link
// at b.BAK names each stay as they were.
TEST_F(TolbunTest, ItsBackupNeverTakesAnotherFilesPlace) {
  tooltest::WriteFile(Work("Xakefile"), "all: one\n");
  tooltest::WriteFile(Work("a.BAK"), "user's own\n");
  tooltest::WriteFile(Work("a.mk"), "old a.mk\n");
  tooltest::WriteFile(Work("a.txt"), "old a.txt\n");
  tooltest::WriteFile(Work("b.mk"), "old b.mk\n");
  tooltest::WriteFile(tree_.Path("elsewhere"), "named by the link\n");
  ASSERT_EQ(::symlink(tree_.Path("elsewhere").c_str(), Work("b.BAK").c_str()), 0);
  // A FIFO is never opened: a copy onto it would wait for a reader.
  tooltest::WriteFile(Work("c.mk"), "old c.mk\n");
  ASSERT_EQ(::mkfifo(Work("c.BAK").c_str(), 0600), 0);
  for (const char* output : {"a.mk", "a.txt", "b.mk", "c.mk"}) {
    ToolRun run = Tolbun({std::string("-output=") + output});
    ASSERT_EQ(run.exit_code, 0) << output << ": " << run.err;
    EXPECT_EQ(tooltest::ReadFile(Work(output)), "all: one\n");
  }
  EXPECT_EQ(tooltest::ReadFile(Work("a.BAK")), "user's own\n");
  EXPECT_EQ(tooltest::ReadFile(Work("a.1.BAK")), "old a.mk\n");
  EXPECT_EQ(tooltest::ReadFile(Work("a.2.BAK")), "old a.txt\n");
  EXPECT_TRUE(std::filesystem::is_symlink(Work("b.BAK")));
  EXPECT_EQ(tooltest::ReadFile(tree_.Path("elsewhere")), "named by the link\n");
  EXPECT_EQ(tooltest::ReadFile(Work("b.1.BAK")), "old b.mk\n");
  EXPECT_TRUE(std::filesystem::is_fifo(Work("c.BAK")));
  EXPECT_EQ(tooltest::ReadFile(Work("c.1.BAK")), "old c.mk\n");
  EXPECT_FALSE(std::filesystem::exists(Work("a.3.BAK")));
}

// Runs that change the make file leave one backup of it, its own earlier
// backup replaced each time: Makefile.BAK, or Makefile.1.BAK beside a
// user's own Makefile.BAK, which stays byte for byte.
TEST_F(TolbunTest, RunsLeaveOneBackupOfTheMakeFile) {
  if (!consoletest::KeepsUserAttributes(work_)) {
    GTEST_SKIP() << work_ << " keeps no user extended attributes: every backup there is anyone's";
  }
  struct Case {
    bool users_backup;
    const char* own;
  };
  for (const Case& c : {Case{false, "Makefile.BAK"}, Case{true, "Makefile.1.BAK"}}) {
    SCOPED_TRACE(c.own);
    std::filesystem::remove_all(work_);
    std::filesystem::create_directories(work_);
    tooltest::WriteFile(Work("Makefile"), "old\n");
    if (c.users_backup) tooltest::WriteFile(Work("Makefile.BAK"), "user's own\n");
    std::string before = "old\n";
    for (const char* text : {"all: one\n", "all: two\n", "all: three\n"}) {
      tooltest::WriteFile(Work("Xakefile"), text);
      ToolRun run = Tolbun({});
      ASSERT_EQ(run.exit_code, 0) << run.err;
      EXPECT_EQ(tooltest::ReadFile(Work("Makefile")), text);
      EXPECT_EQ(tooltest::ReadFile(Work(c.own)), before);
      before = text;
    }
    std::vector<std::string> backups;
    for (const auto& entry : std::filesystem::directory_iterator(work_)) {
      const std::string name = entry.path().filename().string();
      if (name.ends_with(".BAK")) backups.push_back(name);
    }
    std::sort(backups.begin(), backups.end());
    const std::vector<std::string> expected =
        c.users_backup ? std::vector<std::string>{"Makefile.1.BAK", "Makefile.BAK"} : std::vector<std::string>{"Makefile.BAK"};
    EXPECT_EQ(backups, expected);
    if (c.users_backup) {
      EXPECT_EQ(tooltest::ReadFile(Work("Makefile.BAK")), "user's own\n");
    }
  }
}

// A file name is one argument, blanks and all: the make file and the output
// named with blanks are those files; a make file typed with a blank at its
// end is the file of exactly that name (beside "mk", "mk " gives its own
// text) or is refused naming it; an output named with one is refused.
// An output whose name's escape holds a zero byte (Ѐ U+0400, 一 U+4E00,
// the low half of 😀) is written and named whole in the message, not cut at
// the zero and joined with " written" into another character.
TEST_F(TolbunTest, TheOutputIsNamedWholeWhateverItsCharacters) {
  tooltest::WriteFile(Work("mk"), "all: one\n");
  env_.push_back("LC_ALL=C.UTF-8");
  for (const std::string output : {"\u0400d.mk", "\u4E00.mk", "\U0001F600.mk"}) {
    ToolRun run = Tolbun({"-makefile=mk", "-output=" + output});
    ASSERT_EQ(run.exit_code, 0) << output << ": " << run.err;
    EXPECT_EQ(run.err, "Tolbun R6D14 - make-file generator\nTolbun: " + Work(output) + " written\n");
    EXPECT_EQ(tooltest::ReadFile(Work(output)), "all: one\n");
  }
}

TEST_F(TolbunTest, AFileNameIsOneArgument) {
  const std::string banner = "Tolbun R6D14 - make-file generator\n";
  tooltest::WriteFile(Work("mk"), "all: plain\n");
  tooltest::WriteFile(Work("m k"), "all: spaced\n");
  tooltest::WriteFile(Work("mk "), "all: blank\n");
  const struct {
    std::vector<std::string> args;
    std::string output, text;
  } made[] = {
      {{"-makefile=m k", "-output=o p.mk"}, "o p.mk", "all: spaced\n"},
      {{"-makefile=", "mk ", "-output=o=(b),1.mk"}, "o=(b),1.mk", "all: blank\n"},
  };
  for (const auto& c : made) {
    ToolRun run = Tolbun(c.args);
    ASSERT_EQ(run.exit_code, 0) << c.args[0] << ": " << run.err;
    EXPECT_EQ(run.err, banner + "Tolbun: " + Work(c.output) + " written\n");
    EXPECT_EQ(tooltest::ReadFile(Work(c.output)), c.text) << c.args[0];
  }
  const struct {
    std::vector<std::string> args;
    std::string message;
  } refused[] = {
      {{"-makefile=q ", "-output=q.mk"}, "Tolbun: cannot open q : No such file or directory"},
      {{"-makefile=mk", "-output=m k "}, "Error: output file name ends in a blank: m k "},
  };
  for (const auto& c : refused) {
    ToolRun run = Tolbun(c.args);
    EXPECT_EQ(run.exit_code, 1) << c.args.back();
    EXPECT_EQ(run.err, banner + c.message + "\n");
  }
  for (const char* absent : {"o", "Makefile", "q.mk", "m k "}) EXPECT_FALSE(std::filesystem::exists(Work(absent))) << absent;
}

TEST_F(TolbunTest, LongLinesPassThroughWhole) {
  MakeStore(true);
  std::string input;
  std::string expected;
  for (int i = 0; i < 2000; ++i) {
    std::string line = "t" + std::to_string(i) + ".o:";
    std::string out = line;
    while (line.size() < 980) {
      line += " (prj)x.c";
      out += " " + x_;
    }
    const std::string padding = " " + std::string(1000 - line.size() - 1, 'q');
    line += padding;
    out += padding;
    input += line + "\n";
    expected += out + "\n";
  }
  tooltest::WriteFile(Work("Xakefile"), input);
  ToolRun run = Tolbun({"-output=long.mk"});
  ASSERT_EQ(run.exit_code, 0) << run.err;
  const std::string made = tooltest::ReadFile(Work("long.mk"));
  EXPECT_EQ(made.find("(prj)"), std::string::npos);
  EXPECT_EQ(made, expected);
}

}  // namespace

namespace {

// -output naming a device, a FIFO or a link to standard output writes the
// make file there in place: the node stays what it was, no backup is made,
// and output to the link is printed.
TEST_F(TolbunTest, OutputToADeviceAFifoOrALinkIsWrittenInPlace) {
  MakeStore(true);
  tooltest::WriteFile(Work("Xakefile"), "x.obj: (prj)x.c\n");
  const std::string make = "x.obj: " + x_ + "\n";
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::mknod(Work("null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
  }
  ASSERT_EQ(::mkfifo(Work("fifo").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("/proc/self/fd/1", Work("stdout").c_str()), 0);
  const int reader = ::open(Work("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  std::vector<std::string> targets = {"fifo", "stdout"};
  if (root) targets.push_back("null");
  for (const std::string& target : targets) {
    SCOPED_TRACE(target);
    ToolRun run = Tolbun({"-output=" + target});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(run.err.find("Tolbun: " + Work(target) + " written"), std::string::npos) << run.err;
    if (target == "stdout") {
      EXPECT_EQ(run.out, make);
    }
  }
  std::string piped(256, '\0');
  const ssize_t got = ::read(reader, piped.data(), piped.size());
  ::close(reader);
  piped.resize(got > 0 ? static_cast<size_t>(got) : 0);
  EXPECT_EQ(piped, make);
  struct stat st {};
  if (root) {
    ASSERT_EQ(::lstat(Work("null").c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode));
  }
  ASSERT_EQ(::lstat(Work("fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat(Work("stdout").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  for (const char* backup : {"fifo.BAK", "stdout.BAK", "null.BAK"})
    EXPECT_NE(::lstat(Work(backup).c_str(), &st), 0) << backup;
  if (!root) GTEST_SKIP() << "the device node case needs root for mknod; the others ran";
}

}  // namespace

namespace {

// -output through a link to the process's own standard output, where that
// is a regular file: the make file goes through the descriptor the shell
// gave, so what the shell wrote before and after stays, appended or not,
// and nothing is renamed over the file.
TEST_F(TolbunTest, OutputToALinkToStandardOutputKeepsTheShellsFile) {
  MakeStore(true);
  tooltest::WriteFile(Work("Xakefile"), "x.obj: (prj)x.c\n");
  ASSERT_EQ(::symlink("/proc/self/fd/1", Work("stdoutlink").c_str()), 0);
  const std::string make = "x.obj: " + x_ + "\n";
  for (const std::string redirection : {">>", ">"}) {
    SCOPED_TRACE(redirection);
    tooltest::WriteFile(Work("build.log"), "old\n");
    const std::string script = "{ echo before; \"$0\" -output=stdoutlink; echo after; } " + redirection + " build.log";
    ToolRun run = RunTool("/bin/sh", {"-c", script, KV_TOLBUN}, env_, work_);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    const std::string kept = redirection == ">>" ? "old\n" : "";
    EXPECT_EQ(tooltest::ReadFile(Work("build.log")), kept + "before\n" + make + "after\n");
    struct stat st {};
    EXPECT_NE(::lstat(Work("stdoutlink.BAK").c_str(), &st), 0);
    EXPECT_NE(::lstat(Work("build.BAK").c_str(), &st), 0);
    ASSERT_EQ(::lstat(Work("stdoutlink").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
  }
}

}  // namespace

namespace {

// Under the name tolbun makes up itself (Makefile) it writes only a regular
// file of its own, as fensil does: a link there (to a file or to nothing),
// a FIFO or a device is refused naming it, and stays byte for byte what it
// was, the file a link names too; no backup is made. A link named with
// -output is still written through.
TEST_F(TolbunTest, TheDefaultOutputIsWrittenOnlyAsAFileOfItsOwn) {
  const std::string banner = "Tolbun R6D14 - make-file generator\n";
  tooltest::WriteFile(tree_.Path("elsewhere/target"), "NAMED BY THE LINK\n");
  const bool root = ::geteuid() == 0;
  const struct {
    const char* what;
    int kind;  // 0 a link to a file, 1 a link to nothing, 2 a FIFO, 3 a device
  } cases[] = {{"a link", 0}, {"a dangling link", 1}, {"a FIFO", 2}, {"a device", 3}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.kind == 3 && !root) continue;
    const std::string dir = tree_.Dir("case" + std::to_string(n++));
    tooltest::WriteFile(dir + "/Xakefile", "all: one\n");
    const std::string node = dir + "/Makefile";
    int made = -1;
    switch (c.kind) {
      case 0: made = ::symlink(tree_.Path("elsewhere/target").c_str(), node.c_str()); break;
      case 1: made = ::symlink(tree_.Path("elsewhere/none").c_str(), node.c_str()); break;
      case 2: made = ::mkfifo(node.c_str(), 0644); break;
      default: made = ::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)); break;
    }
    ASSERT_EQ(made, 0);
    struct stat before {};
    ASSERT_EQ(::lstat(node.c_str(), &before), 0);
    ToolRun run = RunTool(KV_TOLBUN, {}, env_, dir);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_EQ(run.err, banner + "Tolbun: cannot write " + node + ": not a regular file\n");
    struct stat after {};
    ASSERT_EQ(::lstat(node.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(tooltest::ReadFile(tree_.Path("elsewhere/target")), "NAMED BY THE LINK\n");
    EXPECT_FALSE(std::filesystem::exists(tree_.Path("elsewhere/none")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
  }
  // Named by the user, the link is followed as it always was.
  const std::string dir = tree_.Dir("given");
  tooltest::WriteFile(dir + "/Xakefile", "all: one\n");
  ASSERT_EQ(::symlink(tree_.Path("elsewhere/target").c_str(), (dir + "/Makefile").c_str()), 0);
  ToolRun run = RunTool(KV_TOLBUN, {"-output=Makefile"}, env_, dir);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(tooltest::ReadFile(tree_.Path("elsewhere/target")), "all: one\n");
  EXPECT_TRUE(std::filesystem::is_symlink(dir + "/Makefile"));
  if (!root) GTEST_SKIP() << "the device node case needs root for mknod; the others ran";
}

}  // namespace
