// The programs as a newcomer first meets them: a missing product list, a
// start script or input file that is not there, no display. Each run is a
// process with exactly the environment given; each must end with the exit
// code a user expects and a message that names the cause.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

// Starts each program as a child process inside a scratch directory and compares its exit code and
// a piece of its standard error with what a row of a table expects. Rows without a store go
// through RunCases, which gives each row a fresh directory. The StoreFailures tests first build a
// small store by running the console program step by step, then run their rows against it. There
// the rows of one test share the directory, so a row relies on the earlier ones leaving documents
// and locks as they were. Arguments and expected messages may hold "<tree>", filled in once the
// directory's name is known.
struct Case {
  std::string what;
  std::string program;
  std::vector<std::string> args;
  int exit_code;
  std::string message;  // a part of standard error; "<tree>" is the run's directory
};

// The search starts over from the front after each replacement, so a text may hold the mark
// several times, but tree itself must not contain it, or the loop would not end. With tree
// "/tmp/t", "<tree>/dir: Is a directory" becomes "/tmp/t/dir: Is a directory"; a text without the
// mark comes back unchanged.
std::string Expand(std::string text, const std::string& tree) {
  for (std::size_t at; (at = text.find("<tree>")) != std::string::npos;) text.replace(at, 6, tree);
  return text;
}

// A display number no X server answers on: none has its socket.
std::string DeadDisplay() {
  for (int n = 987;; ++n) {
    struct stat st {};
    // The first number whose socket file cannot be found is taken. If X987 exists and X988 does
    // not, the result is ":988". The number is not reserved: the answer holds only until some
    // server starts on it.
    if (::stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) != 0) return ":" + std::to_string(n);
  }
}

// Runs each row in a directory of its own, so files left by one program cannot change the outcome
// of the next. The row's paths can be filled in only here, because the directory does not exist
// before the loop reaches the row.
void RunCases(const std::vector<Case>& cases, const std::vector<std::string>& extra_env) {
  for (const Case& c : cases) {
    TempTree tree;
    // Neither CILBASE nor DISPLAY is in this base list. A program sees them only when the caller
    // passes them in extra_env, which is what the rows about a missing product list and an unset
    // display depend on.
    std::vector<std::string> env = {"HOME=" + tree.Root(), "PATH=/usr/bin:/bin"};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(Expand(a, tree.Root()));
    const ToolRun run = RunTool(c.program, args, env, tree.Root(), 30);
    const std::string message = Expand(c.message, tree.Root());
    // EXPECT rather than ASSERT, so one failing row does not hide the results of those after it.
    // Both output streams are printed because the code alone seldom tells what went wrong.
    EXPECT_EQ(run.exit_code, c.exit_code) << c.program << ": " << c.what << "\nstderr: " << run.err << "\nstdout: " << run.out;
    // A substring match: the program may print more around the expected piece. An empty message
    // would match anything, so a row has to name some text to check more than the exit code.
    EXPECT_NE(run.err.find(message), std::string::npos)
        << c.program << ": " << c.what << ": expected \"" << message << "\" on standard error, got:\n"
        << run.err << "\nstdout: " << run.out;
  }
}

// Not each row is a failed run. Creating a product without CILBASE, and kivrasto with a missing
// -xsvx script but a default to fall back on, must end with 0 and still say so on standard error.
// The same missing script makes scriptcheck end with 1. filetest uses 2 for trouble with its
// files.
TEST(FailureReasons, ConsoleProgramsNameWhatIsMissing) {
  const std::string kivrasto = KV_PROGRAM_KIVRASTO;
  const std::string scriptcheck = KV_PROGRAM_SCRIPTCHECK;
  RunCases(
      {
          {"show baseproducts without a product list", kivrasto, {"show", "baseproducts"}, 1,
           "show baseproducts: no product list: <tree>/cilbase.cil"},
          {"show identity of an unknown product", kivrasto, {"show", "identity", "(nosuch;w)*"}, 1,
           "show identity: unknown product: nosuch"},
          {"create product without CILBASE", kivrasto, {"create", "product", "p", "<tree>"}, 0,
           "create product: making the product list <tree>/cilbase.cil"},
          {"a start script named with -xsvx that is not there, with the default to run", kivrasto,
           {"-xsvx=nosuch.svx", "help"}, 0, "xsvx: no start script nosuch.svx in the svx folders;"},
          {"scriptcheck of a start script named with -xsvx that is not there", scriptcheck, {"-xsvx=nosuch.svx"}, 1,
           "File not found: nosuch.svx"},
          {"scriptcheck with an empty -xprogram", scriptcheck, {"-xprogram="}, 1, "No start script"},
          {"scriptcheck without arguments", scriptcheck, {}, 1, "usage: scriptcheck"},
          {"fensil on a missing file", KV_PROGRAM_FENSIL, {"nosuch.txt"}, 1,
           "Open file: <tree>/nosuch.txt: No such file or directory"},
          {"quismo on a missing grammar", KV_PROGRAM_QUISMO, {"nosuch.grm"}, 1,
           "Open file: <tree>/nosuch.grm: No such file or directory"},
          {"quismo without a grammar", KV_PROGRAM_QUISMO, {}, 1, "Supply filename"},
          // vinta run from the build tree starts the fensil built beside it.
          {"vinta on a missing file", KV_PROGRAM_VINTA, {"nosuch.txt"}, 1,
           "Open file: <tree>/nosuch.txt: No such file or directory"},
          {"tolbun without a make file", KV_PROGRAM_TOLBUN, {}, 1, "Tolbun: cannot open Xakefile."},
          {"porwick with a bad level", KV_PROGRAM_PORWICK, {"-level=bogus"}, 1, "Invalid option"},
          {"filetest on a missing file", KV_PROGRAM_FILETEST, {"nosuch", "other"}, 2,
           "Error in stat for first arg!\nfiletest: nosuch: No such file or directory"},
      },
      {});
}

// A store as a newcomer has it after a short session: product p with a.txt
// and b.txt released as r1 and the work version w, where a.txt is locked by
// get document and b.txt by lock document; product q whose current version
// is its release q1. Made through the console program itself.
class StoreFailures : public ::testing::Test {
 protected:
  // The test framework calls this anew for each test on a new object, so each test gets its own
  // store and cannot see what another did to it.
  void SetUp() override {
    tree_.Dir("p");
    tree_.Dir("q");
    tree_.Dir("dir");
    tree_.Write("f.txt", "f\n");
    tree_.Write("empty.svx", "");
    // Four control bytes stand before an otherwise ordinary script. The check after each run looks
    // for exactly these bytes, so the two lists have to stay the same.
    tree_.Write("binary.svx", std::string("\x01\x07\x1b\x7f" "void StartUp() {}\n"));
    tree_.Write("divide.svx", "void StartUp()\n{\n  int a;\n  a = 7 / 2;\n  StdOut(Str(a));\n}\n");
    // The table is opened but has no TABEND, which is the one thing quismo is expected to complain
    // about.
    tree_.Write("cut.grm", "TABBEGIN t\nSTATE A 20\nTRANS EOS PARSEEXIT 0 0\n");
    tree_.Write("Xakefile", "x.obj: (nosuch)x.c\n");
    // The order matters: both documents must exist before r1 is released, and the two locks are
    // taken after that release, on the work version. The locks come from different commands so
    // that the later rows can try to undo each with the wrong one: unlock on a.txt, put on b.txt.
    for (const std::vector<std::string>& words : std::vector<std::vector<std::string>>{
             {"create", "product", "p", tree_.Path("p")},
             {"update", "product", "p"},
             {"create", "document", "(p;w)a.txt"},
             {"create", "document", "(p;w)b.txt"},
             {"release", "product", "p", "w", "r1"},
             {"update", "product", "p"},
             {"set", "version", "p", "w"},
             {"update", "document", "(p;w)a.txt"},
             {"get", "document", "(p;w)a.txt"},
             {"update", "document", "(p;w)b.txt"},
             {"lock", "document", "(p;w)b.txt"},
             {"create", "product", "q", tree_.Path("q")},
             {"update", "product", "q"},
             {"release", "product", "q", "w", "q1"},
             {"set", "version", "q", "q1"},
         }) {
      // create document writes no file: the user does, before the release.
      if (words[0] == "release" && words[2] == "p") {
        // Only the release of p gets here; the release of q has "q" as its third word, and q holds
        // no documents.
        tree_.Write("p/wp/a.txt", "a\n");
        tree_.Write("p/wp/b.txt", "b\n");
      }
      const ToolRun run = RunTool(KV_PROGRAM_KIVRASTO, words, Env(), tree_.Root(), 30);
      // A fatal failure in SetUp keeps the test body from running, so a half-built store shows up
      // as the failed command and not as a list of misleading row failures.
      ASSERT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.err;
    }
  }
  // CILBASE must stay the last entry: the test of a missing product list overwrites env.back() to
  // point it elsewhere.
  std::vector<std::string> Env() const {
    return {"HOME=" + tree_.Root(), "PATH=/usr/bin:/bin", "CILBASE=" + tree_.Path("cilbase.cil")};
  }

  TempTree tree_;
};

// Each failure ends non-zero and says which object failed and why; no
// control byte of a file reaches the terminal.
TEST_F(StoreFailures, EachNamesTheObjectAndTheCause) {
  // The rows share one store, so a new row must not release a lock, change the current version or
  // remove a file that a later row counts on.
  const std::string kivrasto = KV_PROGRAM_KIVRASTO;
  const std::vector<Case> cases = {
      {"bind of an unknown child", kivrasto, {"bind", "version", "p", "w", "nosuch", "q1"}, 1,
       "bind version: unknown product: nosuch"},
      {"show filespec of a missing document", kivrasto, {"show", "filespec", "(p;w)zz.txt"}, 1,
       "show filespec: (p;w)zz.txt: no document zz.txt in (p;w)"},
      {"put document of a missing document", kivrasto, {"put", "document", "(p;w)zz.txt"}, 1,
       "put document: (p;w)zz.txt: no document zz.txt in (p;w)"},
      {"show identity of a missing version", kivrasto, {"show", "identity", "(p;r9)*"}, 1,
       "show identity: unknown version: (p;r9)"},
      {"show fileversions of a missing document", kivrasto, {"show", "fileversions", "(p;w)zz.txt"}, 1,
       "show fileversions: unknown document: (p;w)zz.txt: no version of p holds zz.txt"},
      {"a start script that is a directory", kivrasto, {"-xprogram=<tree>/dir", "help"}, 1,
       "Open file: <tree>/dir: Is a directory"},
      {"a start script without Command", kivrasto, {"-xprogram=<tree>/empty.svx", "help"}, 1,
       "the start script <tree>/empty.svx has no function Command"},
      {"lock document with a word other than force", kivrasto, {"lock", "document", "(p;w)a.txt", "bogus"}, 1,
       "lock document: unknown word: bogus"},
      {"an attribute of a missing document", kivrasto, {"get", "fileattribute", "(p;w)zz.txt", "x"}, 1,
       "get fileattribute: illegal document identity: (p;w)zz.txt: no document zz.txt in (p;w)"},
      {"an attribute file that is no document", kivrasto, {"put", "attribute", "(p;w)vba.oaf", "k", "v"}, 1,
       "put attribute: illegal document identity: (p;w)vba.oaf: no document vba.oaf in (p;w)"},
      {"unlock document of a get document lock", kivrasto, {"unlock", "document", "(p;w)a.txt"}, 1,
       "(it holds the lock that get document took: put document gives it back)"},
      {"put document of a lock document lock", kivrasto, {"put", "document", "(p;w)b.txt"}, 1,
       "(it holds the lasting lock that lock document took: unlock document gives it back)"},
      {"delete product of the current version", kivrasto, {"delete", "product", "q", "q1"}, 1,
       "delete product: parent version not a work version: the product list <tree>/cilbase.cil: it names (q;q1) as "
       "the current version of q"},
      {"copy document of a missing file", kivrasto, {"copy", "document", "nosuch.txt", "x.txt"}, 1,
       "copy document: could not copy file: <tree>/nosuch.txt: no such file: <tree>/nosuch.txt"},
      {"copy document into a missing directory", kivrasto, {"copy", "document", "f.txt", "nodir/x.txt"}, 1,
       "copy document: could not copy file: <tree>/f.txt: no directory for the copy: <tree>/nodir/"},
      {"copy document onto a released copy", kivrasto, {"copy", "document", "f.txt", "<tree>/p/rp/a.1"}, 1,
       "copy document: could not copy file: <tree>/f.txt: the target is write-protected"},
      {"a plain word as a directory", kivrasto, {"restore", "product", "somedir"}, 1,
       "restore product: illegal directory name: somedir (a directory is named with its path, as ./somedir)"},
      {"scriptcheck of a directory", KV_PROGRAM_SCRIPTCHECK, {"-xprogram=<tree>/dir"}, 1,
       "Open file: <tree>/dir: Is a directory"},
      {"scriptcheck of a binary file", KV_PROGRAM_SCRIPTCHECK, {"-xprogram=<tree>/binary.svx"}, 1,
       "Unknown token"},
      {"scriptcheck of a float assigned to an int", KV_PROGRAM_SCRIPTCHECK, {"-xprogram=<tree>/divide.svx"}, 1,
       "Line 4: type mismatch in assignment"},
      {"the same script run", kivrasto, {"-xprogram=<tree>/divide.svx"}, 1,
       "Line 4: type mismatch in assignment"},
      {"quismo on a directory", KV_PROGRAM_QUISMO, {"dir"}, 1, "Open file: <tree>/dir: Is a directory"},
      {"quismo on a grammar without TABEND", KV_PROGRAM_QUISMO, {"cut.grm"}, 1, "E - TABEND is missing"},
      {"fensil on a directory", KV_PROGRAM_FENSIL, {"dir"}, 1, "Open file: <tree>/dir: Is a directory"},
      {"filetest with a directory as list", KV_PROGRAM_FILETEST, {"f.txt", "f.txt", "dir"}, 2,
       "Test: Error in fopen!\nfiletest: dir: Is a directory"},
      {"filetest on a missing first file", KV_PROGRAM_FILETEST, {"nosuch", "f.txt"}, 2,
       "Test: Error in stat for first arg!\nfiletest: nosuch: No such file or directory"},
      {"tolbun with an unknown product", KV_PROGRAM_TOLBUN, {}, 1,
       "Makefile written, but 1 reference was not resolved"},
      {"vinta without arguments", KV_PROGRAM_VINTA, {}, 1, "Usage: vinta [ options... ] filename"},
  };
  // RunCases does not fit here, since it would start each row in an empty directory. This loop
  // keeps the store's directory and environment and adds the check for control bytes.
  for (const Case& c : cases) {
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(Expand(a, tree_.Root()));
    const ToolRun run = RunTool(c.program, args, Env(), tree_.Root(), 30);
    const std::string message = Expand(c.message, tree_.Root());
    EXPECT_EQ(run.exit_code, c.exit_code) << c.what << "\nstderr: " << run.err << "\nstdout: " << run.out;
    EXPECT_NE(run.err.find(message), std::string::npos)
        << c.what << ": expected \"" << message << "\" on standard error, got:\n" << run.err;
    // The length 4 matches the four bytes listed. Newline is not among them, so messages of
    // several lines pass.
    EXPECT_EQ(run.err.find_first_of(std::string("\x01\x07\x1b\x7f", 4)), std::string::npos)
        << c.what << ": a control byte reached the terminal";
  }
}

// Without a product list every product is unknown: the message says that
// the list is what is missing.
TEST_F(StoreFailures, AMissingProductListIsNamed) {
  std::vector<std::string> env = Env();
  // Only the list's path changes. The store with product p is still there, so the failure can come
  // only from the list that is not found.
  env.back() = "CILBASE=" + tree_.Path("nosuch.cil");
  const ToolRun run = RunTool(KV_PROGRAM_KIVRASTO, {"show", "versions", "p"}, env, tree_.Root(), 30);
  EXPECT_EQ(run.exit_code, 1);
  // The message has to carry both halves in this order, the unknown product and then the path of
  // the absent list, so that the user does not go looking for a misspelt product name.
  EXPECT_NE(run.err.find("show versions: unknown product: p: no product list: " + tree_.Path("nosuch.cil")),
            std::string::npos)
      << run.err;
}

// A result that cannot be written (a full disk, here a scratch node of the
// full device) fails the run instead of ending it with 0.
TEST_F(StoreFailures, AnOutputThatCannotBeWrittenFailsTheRun) {
  // Without root the test is reported as skipped, not as passed.
  if (::geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  const std::string full = tree_.Path("full");
  // On Linux, character device 1, 7 is the full device: opening it succeeds and each write fails
  // with ENOSPC. The shell's redirection therefore works, and the error first appears inside the
  // program under test.
  ASSERT_EQ(::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)), 0) << std::strerror(errno);
  const std::string kivrasto = KV_PROGRAM_KIVRASTO;
  // The argument after the command text becomes $0, so the shell starts kivrasto by its path, and
  // the shell's exit code is that of kivrasto. Only standard output is redirected, which leaves
  // standard error free to carry the message checked below.
  const ToolRun run = RunTool("/bin/sh", {"-c", "\"$0\" show versions p >" + full, kivrasto}, Env(), tree_.Root(), 30);
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_NE(run.err.find("kivrasto: cannot write to standard output: "), std::string::npos)
      << run.err;
  // porwick's listing is its result, on standard error.
  const ToolRun porwick = RunTool("/bin/sh", {"-c", "\"$0\" 2>" + full, KV_PROGRAM_PORWICK}, Env(), tree_.Root(), 30);
  // Standard error itself is the full device here, so no message can arrive and the exit code is
  // the only sign of the failure.
  EXPECT_EQ(porwick.exit_code, 1) << porwick.err;
}

// The window programs with no display to open: the message names the
// display (or says DISPLAY is unset), the exit code is 1, and nothing aborts.
TEST(FailureReasons, WindowProgramsWithoutADisplay) {
  // The nine command lines run once per display setting, eighteen runs in all. The none.svx named
  // for the last two is never created, yet the message expected from them is still the one about
  // the display.
  const std::vector<std::pair<std::string, std::vector<std::string>>> programs = {
      {KV_PROGRAM_SORVELAIN, {}},
      {KV_PROGRAM_TKDEMO, {}},
      {KV_PROGRAM_TKDEMO, {"--panel"}},
      {KV_PROGRAM_PWDEMO, {}},
      {KV_PROGRAM_PWPANEL, {}},
      {KV_PROGRAM_PW_GRAB, {"<tree>/screen.png"}},
      {KV_PROGRAM_PW_XCLOSE, {"1"}},
      {KV_PROGRAM_SVHOST, {"-xprogram=<tree>/none.svx"}},
      {KV_PROGRAM_VIEWHOST, {"-xprogram=<tree>/none.svx"}},
  };
  // Looked up once, so the environment and the expected message name the same display, for example
  // ":987" in both.
  const std::string dead = DeadDisplay();
  // The pair type written out on the first element gives the list its element type; the second
  // element's bare braces could not supply it.
  for (const auto& [display, message] :
       {std::pair<std::string, std::string>{"", "cannot open display: DISPLAY is not set"},
        {dead, "cannot open display \"" + dead + "\""}}) {
    std::vector<Case> cases;
    for (const auto& [program, args] : programs) {
      // The first text is only a label for failure output. In the first round it reads "DISPLAY=",
      // although the variable is then absent and not empty.
      cases.push_back({"DISPLAY=" + display, program, args, 1, message});
    }
    // The first round runs with DISPLAY not set at all.
    RunCases(cases, display.empty() ? std::vector<std::string>{} : std::vector<std::string>{"DISPLAY=" + display});
  }
}

}  // namespace
