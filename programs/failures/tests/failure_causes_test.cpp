// Failures that used to pass without a word, end with 0 where nothing was
// done, or name the wrong thing: each run as a process must end non-zero
// and say which object failed and why. Files a user may not read are read
// as uid 65534; a full disk is a small tmpfs mounted in the run's
// directory, a full device a link to the full device made there.
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

constexpr unsigned kNobody = 65534;

struct Case {
  std::string what;
  std::string program;
  std::vector<std::string> args;
  std::string message;  // a part of standard error; "<tree>" is the run's directory
  int exit_code = 1;
};

std::string Expand(std::string text, const std::string& tree) {
  for (std::size_t at; (at = text.find("<tree>")) != std::string::npos;) text.replace(at, 6, tree);
  return text;
}

bool CanRunAsNobody() { return ::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) == 0; }

// Product p (a.txt, b.txt; released as r1, worked on in w, with an
// attribute file vba.oaf and the file attribute author of a.txt) binds
// product q's release q1 into p;w; q's current version is q1. Made through
// the console program.
class FailureCauses : public ::testing::Test {
 protected:
  void SetUp() override {
    tree_.Dir("p");
    tree_.Dir("q");
    tree_.Dir("dir");
    tree_.Write("f.txt", "f\n");
    tree_.Write("unset.svx", "void StartUp()\n{\n  int n;\n  StdOut(Str(n));\n}\n");
    tree_.Write("high.grm", "TABBEGIN t\nSTATE A 20\n\xe9\xff\x9b bogus\nTABEND\n");
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"create", "product", "p", tree_.Path("p")},
             {"update", "product", "p"},
             {"create", "document", "(p;w)a.txt"},
             {"create", "document", "(p;w)b.txt"},
             {"release", "product", "p", "w", "r1"},
             {"update", "product", "p"},
             {"set", "version", "p", "w"},
             {"create", "document", "(p;w)vba.oaf"},
             {"put", "attribute", "(p;w)vba.oaf", "owner", "ann"},
             {"put", "fileattribute", "(p;r1)a.txt", "author", "ann"},
             {"create", "product", "q", tree_.Path("q")},
             {"update", "product", "q"},
             {"release", "product", "q", "w", "q1"},
             {"set", "version", "q", "q1"},
             {"bind", "version", "p", "w", "q", "q1"},
         }) {
      if (words[0] == "release" && words[2] == "p") {
        tree_.Write("p/wp/a.txt", "a\n");
        tree_.Write("p/wp/b.txt", "b\n");
      }
      const ToolRun run = RunTool(KV_PROGRAM_KIVRASTO, words, Env(), tree_.Root(), 30);
      ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.err;
    }
  }
  std::vector<std::string> Env() const {
    return {"HOME=" + tree_.Root(), "PATH=/usr/bin:/bin", "CILBASE=" + tree_.Path("cilbase.cil")};
  }
  // Runs each case; with `as_nobody` through setpriv as uid 65534.
  void RunCases(const std::vector<Case>& cases, bool as_nobody = false) {
    for (const Case& c : cases) {
      std::vector<std::string> args;
      std::string program = c.program;
      if (as_nobody) {
        args = {"--reuid=" + std::to_string(kNobody), "--regid=" + std::to_string(kNobody), "--clear-groups",
                c.program};
        program = "/usr/bin/setpriv";
      }
      for (const std::string& a : c.args) args.push_back(Expand(a, tree_.Root()));
      const ToolRun run = RunTool(program, args, Env(), tree_.Root(), 30);
      const std::string message = Expand(c.message, tree_.Root());
      EXPECT_EQ(run.exit_code, c.exit_code) << c.what << "\nstderr: " << run.err << "\nstdout: " << run.out;
      const std::size_t at = run.err.find(message);
      EXPECT_NE(at, std::string::npos)
          << c.what << ": expected \"" << message << "\" on standard error, got:\n" << run.err;
      if (at != std::string::npos) {
        EXPECT_EQ(run.err.find(message, at + 1), std::string::npos) << c.what << ": said twice:\n" << run.err;
      }
    }
  }

  TempTree tree_;
};

// Each failure ends non-zero and says what failed and why; nothing that
// did nothing ends with 0.
TEST_F(FailureCauses, EachEndsNonZeroNamingTheObjectAndTheCause) {
  const std::string kivrasto = KV_PROGRAM_KIVRASTO;
  RunCases({
      {"write attribute from a missing file", kivrasto, {"write", "attribute", "(p;w)vba.oaf", "owner", "nosuch.txt"},
       "write attribute: nosuch.txt: no such file: <tree>/nosuch.txt"},
      {"write attribute from a directory", kivrasto, {"write", "attribute", "(p;w)vba.oaf", "owner", "dir"},
       "write attribute: dir: Is a directory"},
      {"get fileattribute of an attribute never set", kivrasto, {"get", "fileattribute", "(p;r1)a.txt", "editor"},
       "get fileattribute: unknown attribute: editor: not set for (p;r1)a.txt"},
      {"show childversion of a child not bound there", kivrasto, {"show", "childversion", "p", "r1", "q"},
       "show childversion: unknown product: q: not bound into (p;r1)"},
      {"set childversion to a version the child does not have", kivrasto,
       {"set", "childversion", "p", "w", "q", "q9"}, "set childversion: unknown version: (q;q9)"},
      {"unbind product of a product that is not bound", kivrasto, {"unbind", "product", "p", "w", "p"},
       "unbind product: unknown product: p: not bound into (p;w)"},
      {"put document of a released document", kivrasto, {"put", "document", "(p;r1)a.txt"},
       "put document: (p;r1)a.txt: nothing to put back: its file <tree>/p/rp/a.1 is write protected (a released "
       "document)"},
      {"set rootpath to a directory that does not exist", kivrasto, {"set", "rootpath", "q", "<tree>/nosuch"},
       "set rootpath: q: cannot move the product to <tree>/nosuch: No such file or directory"},
      {"set rootpath to a file", kivrasto, {"set", "rootpath", "q", "<tree>/f.txt"},
       "set rootpath: q: cannot move the product to <tree>/f.txt: not a directory"},
      {"delete product of the product list's current version", kivrasto, {"delete", "product", "q", "q1"},
       "delete product: parent version not a work version: the product list <tree>/cilbase.cil: it names (q;q1) as "
       "the current version of q"},
      {"a script that hands on an int it never set", kivrasto, {"-xprogram=<tree>/unset.svx"},
       "Line 4: identifier used before set: n"},
      {"a mistyped scriptcheck option", KV_PROGRAM_SCRIPTCHECK, {"-xprogam=<tree>/unset.svx"},
       "scriptcheck: unknown option: -xprogam=<tree>/unset.svx\nusage: scriptcheck"},
      // The kernel refuses a read at the start of a process's memory.
      {"fensil on a file whose read fails", KV_PROGRAM_FENSIL, {"/proc/self/mem"},
       "Fensil R7A - document compiler\nRead file: /proc/self/mem: Input/output error\n"},
      // The reader gives the byte 0x9B as its entity.
      {"a grammar line with bytes of the upper half", KV_PROGRAM_QUISMO, {"high.grm"}, "\n\\xE9\\xFF<155> bogus\n^\n"},
      {"fensil with a definitions file that is not there", KV_PROGRAM_FENSIL, {"f.txt", "-definefile=nosuch.def"},
       "Open file: <tree>/nosuch.def: No such file or directory"},
      {"tolbun with a make file that is not there", KV_PROGRAM_TOLBUN, {"-makefile=nosuch.mk"},
       "Tolbun: cannot open nosuch.mk: No such file or directory\n"},
      {"tolbun with a make file in a directory that is not there", KV_PROGRAM_TOLBUN, {"-makefile=nodir/x.mk"},
       "Tolbun: cannot open nodir/x.mk: No such file or directory\n"},
  });
  // Nothing was written by the refusals: q still lies where it was.
  EXPECT_EQ(tree_.Read("p/rp/cil/dba.oaf").find("editor"), std::string::npos);
  const ToolRun where = RunTool(KV_PROGRAM_KIVRASTO, {"show", "rootpath", "q"}, Env(), tree_.Root(), 30);
  EXPECT_EQ(where.exit_code, 0) << where.err;
  EXPECT_EQ(where.out, tree_.Path("q") + "\n");
}

// What is already as asked succeeds: a script or a shell line goes on. The
// person running it is told once, and nothing is written.
TEST_F(FailureCauses, WhatIsAlreadyAsAskedSucceedsWithANotice) {
  const std::string kivrasto = KV_PROGRAM_KIVRASTO;
  const std::string attributes = tree_.Read("p/rp/cil/dba.oaf");
  tree_.Write("mount.cfg", "a: b:\n");
  RunCases({
      {"delete fileattribute of an attribute never set", kivrasto,
       {"delete", "fileattribute", "(p;r1)a.txt", "editor"},
       "delete fileattribute: unknown attribute: editor: not set for (p;r1)a.txt\n", 0},
      {"unlock document of a file that is not locked", kivrasto, {"unlock", "document", "(p;r1)a.txt", "force"},
       "unlock document: <tree>/p/rp/a.1: File is not locked\n", 0},
      {"porwick -delete of an entry that is not there", KV_PROGRAM_PORWICK, {"-delete", "c:"},
       "Delete mount entry: c:: no such entry at the PERSONAL level: <tree>/mount.cfg\n", 0},
  });
  EXPECT_EQ(tree_.Read("p/rp/cil/dba.oaf"), attributes);
  EXPECT_EQ(tree_.Read("mount.cfg"), "a: b:\n");
}

// Files the user may not read are named with that cause, not taken for
// missing files or empty ones.
TEST_F(FailureCauses, AFileTheUserMayNotReadIsNamedWithTheCause) {
  if (!CanRunAsNobody()) GTEST_SKIP() << "needs root and setpriv";
  ASSERT_EQ(::chown(tree_.Root().c_str(), kNobody, kNobody), 0) << std::strerror(errno);
  ASSERT_EQ(::chmod(tree_.Root().c_str(), 0755), 0);
  for (const std::string name : {"secret.txt", "secret.svx", "mount.cfg"}) {
    ASSERT_EQ(::chmod(tree_.Write(name, "a: b:\n").c_str(), 0600), 0);
  }
  RunCases(
      {
          {"porwick with a level file it may not read", KV_PROGRAM_PORWICK, {},
           "Open mount file: <tree>/mount.cfg: Permission denied"},
          {"fensil on a file it may not read", KV_PROGRAM_FENSIL, {"secret.txt"},
           "Open file: <tree>/secret.txt: Permission denied"},
          {"vinta on a file it may not read", KV_PROGRAM_VINTA, {"secret.txt"},
           "Open file: <tree>/secret.txt: Permission denied"},
          {"a start script it may not read", KV_PROGRAM_KIVRASTO, {"-xprogram=<tree>/secret.svx"},
           "Open file: <tree>/secret.svx: Permission denied"},
          {"scriptcheck of a script it may not read", KV_PROGRAM_SCRIPTCHECK, {"secret.svx"},
           "Open file: secret.svx: Permission denied"},
          {"copy document of a source it may not read", KV_PROGRAM_KIVRASTO, {"copy", "document", "secret.txt", "x.txt"},
           "copy document: could not copy file: <tree>/secret.txt: cannot read it: Permission denied"},
          {"fensil with a definitions file it may not read", KV_PROGRAM_FENSIL, {"f.txt", "-definefile=secret.txt"},
           "Open file: <tree>/secret.txt: Permission denied"},
          {"tolbun with a make file it may not read", KV_PROGRAM_TOLBUN, {"-makefile=secret.txt"},
           "Tolbun: cannot open <tree>/secret.txt: Permission denied\n"},
      },
      true);
}

// A full disk or device is said as such, with the file the run could not
// write; the store's files stay as they were.
TEST_F(FailureCauses, AFullDiskIsNamedWithTheFileAndTheCause) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small disk needs root";
  const std::string full = tree_.Dir("full");
  if (::mount("tmpfs", full.c_str(), "tmpfs", 0, "size=256k") != 0) GTEST_SKIP() << "no tmpfs: " << std::strerror(errno);
  struct Unmount {
    std::string path;
    ~Unmount() { ::umount2(path.c_str(), MNT_DETACH); }
  } unmount{full};
  // The attribute file of a product whose store lies on the disk, then the
  // disk filled.
  const std::string kivrasto = KV_PROGRAM_KIVRASTO;
  tree_.Dir("full/t");
  for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
           {"create", "product", "t", tree_.Path("full/t")},
           {"update", "product", "t"},
           {"create", "document", "(t;w)vba.oaf"},
           {"put", "attribute", "(t;w)vba.oaf", "owner", "ann"},
       }) {
    const ToolRun run = RunTool(kivrasto, words, Env(), tree_.Root(), 30);
    ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.err;
  }
  {
    std::ofstream filler(tree_.Path("full/filler"), std::ios::binary);
    const std::string block(4096, 'x');
    while (filler.write(block.data(), block.size())) {
    }
  }
  tree_.Write("note.txt", std::string(64 * 1024, 'n') + "\n");
  // A small document fills no buffer: its bytes reach the disk only when
  // the output is closed.
  tree_.Write("small.txt", "small\n");
  ASSERT_EQ(::symlink("/dev/full", tree_.Path("fulldev.low").c_str()), 0) << std::strerror(errno);
  RunCases({
      {"fensil writing to a full disk", KV_PROGRAM_FENSIL, {"note.txt", "-output=<tree>/full/note.low"},
       "Error: Status not ok.\nWrite file: <tree>/full/note.low: No space left on device"},
      {"vinta writing to a full disk", KV_PROGRAM_VINTA, {"note.txt", "-output=<tree>/full/note.low"},
       "Error: Status not ok.\nWrite file: <tree>/full/note.low: No space left on device"},
      {"fensil writing a small document to a full disk", KV_PROGRAM_FENSIL,
       {"small.txt", "-output=<tree>/full/small.low"},
       "Error: Status not ok.\nWrite file: <tree>/full/small.low: No space left on device"},
      {"vinta writing a small document to a full disk", KV_PROGRAM_VINTA,
       {"small.txt", "-output=<tree>/full/small.low"},
       "Error: Status not ok.\nWrite file: <tree>/full/small.low: No space left on device"},
      {"fensil writing to a full device", KV_PROGRAM_FENSIL, {"note.txt", "-output=<tree>/fulldev.low"},
       "<tree>/fulldev.low: No space left on device"},
      {"copy document onto a full disk", kivrasto, {"copy", "document", "note.txt", "<tree>/full/note.txt"},
       "copy document: could not copy file: <tree>/note.txt: cannot write the copy <tree>/full/note.txt: No space "
       "left on device"},
  });
  const ToolRun shown =
      RunTool("/bin/sh", {"-c", "\"$0\" show versions p >" + tree_.Path("fulldev.low"), kivrasto}, Env(), tree_.Root(), 30);
  EXPECT_EQ(shown.exit_code, 1) << shown.err;
  EXPECT_NE(shown.err.find("kivrasto: cannot write to standard output: No space left on device"), std::string::npos)
      << shown.err;

  const std::string attributes = tree_.Read("full/t/wt/vba.oaf");
  const ToolRun put = RunTool(kivrasto, {"put", "attribute", "(t;w)vba.oaf", "editor", "bob"},
                              Env(), tree_.Root(), 30);
  EXPECT_EQ(put.exit_code, 1) << put.err;
  // The refusal says why the file could not be locked.
  EXPECT_NE(put.err.find("put attribute: " + tree_.Path("full/t/wt/vba.oaf") +
                         ": File is not locked (its lock file cannot be made: No space left on device)"),
            std::string::npos)
      << put.err;
  EXPECT_EQ(tree_.Read("full/t/wt/vba.oaf"), attributes);
}

}  // namespace
