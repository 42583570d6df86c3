// The general built-ins in the console program: the golden output of the
// text, number and revision built-ins, what the console does not provide
// (System, ForkApp, SmartOpen), settings, temporary files, standard input on
// a terminal, and Crypt/DeCrypt across processes and accounts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "programs/kivrasto/tests/script_program_test.h"

namespace consoletest {
namespace {

class BuiltinsProgramTest : public ScriptProgramTest {};

TEST_F(BuiltinsProgramTest, TextNumberAndRevisionBuiltinsPrintTheGoldenOutput) {
  RunResult result =
      RunProgram(ProgramPath(), {"-xprogram=" + DataFile("general_builtins.svx")}, env_, tree_.Root(), "", "/dev/null");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, ReadAll(DataFile("general_builtins.expected")));
}

// The console's host builds nothing: creators succeed, Confirm says no, and
// every panel counts as laid out.
TEST_F(BuiltinsProgramTest, ViewScriptRunsAgainstTheConsoleHost) {
  RunResult result =
      RunProgram(ProgramPath(), {"-xprogram=" + std::string(KV_SOURCE_DIR) + "/script/console/tests/data/ui_builtins.svx"}, env_, tree_.Root(), "", "/dev/null");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "Confirm 0 GetString [] IsAdjusted 1\n") << result.err;
}

TEST_F(BuiltinsProgramTest, ConsoleRunsNoProgramsAndSystemFails) {
  RunResult result = RunScript(R"(
void StartUp()
{
  StringList l;
  try { l = System("touch made_by_system"); StdOut("System answered"); } catch { StdOut("System failed"); }
  ForkApp("touch made_by_forkapp");
  SmartOpen("made_by_smartopen");
  StdOut("done");
}
)");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "System failed\ndone\n") << result.err;
  for (const char* name : {"made_by_system", "made_by_forkapp", "made_by_smartopen"}) {
    EXPECT_FALSE(std::filesystem::exists(tree_.Path(name))) << name;
  }
}

TEST_F(BuiltinsProgramTest, RefusedSettingFailsTheCallAndLeavesTheFileAlone) {
  const std::string original = "colour := 'blue';\r\n";
  std::string cfg = tree_.Write("home/kvr5.cfg", original);
  RunResult result = RunScript(R"(
void StartUp()
{
  try { SetCFGValue("a;b", "x"); StdOut("stored"); } catch { StdOut("refused"); }
  StdOut("colour=" + GetCFGValue("colour"));
}
)");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "refused\ncolour=blue\n") << result.err;
  EXPECT_EQ(ReadAll(cfg), original);

  result = RunScript(R"(
void StartUp()
{
  SetCFGValue("shade", "dark");
  StdOut("stored");
}
)");
  EXPECT_EQ(result.out, "stored\n") << result.err;
  EXPECT_NE(ReadAll(cfg).find("shade"), std::string::npos) << ReadAll(cfg);
}

// SetCFGValue keeps the settings file's old content by the one backup rule:
// a user's own kvr5.BAK and the file a link there names stay byte for byte,
// the backup going to kvr5.1.BAK, which the next change replaces; a link at
// kvr5.cfg is followed to the file it names, the link staying; a
// write-protected kvr5.cfg is refused naming it, as it is for every
// account.
TEST_F(BuiltinsProgramTest, SetCFGValueKeepsTheUsersFiles) {
  const std::string original = "colour := 'blue';\r\n";
  const std::string home = tree_.Path("home");
  const std::string outside = tree_.Write("outside.txt", "not a backup\n");
  const bool marks = KeepsUserAttributes(home);
  const std::string script = R"(
void StartUp()
{
  try { SetCFGValue("shade", "dark"); StdOut("stored"); } catch { StdOut("refused"); }
  try { SetCFGValue("shade", "light"); StdOut("stored"); } catch { StdOut("refused"); }
}
)";
  enum Kind { UsersBackup, LinkAtBackup, LinkAtSettings, WriteProtected };
  for (const Kind kind : {UsersBackup, LinkAtBackup, LinkAtSettings, WriteProtected}) {
    SCOPED_TRACE(kind);
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    std::string settings = home + "/kvr5.cfg";
    if (kind == LinkAtSettings) {
      // The settings are kept elsewhere, the home folder links to them.
      settings = tree_.Write("kept/kvr5.cfg", original);
      ASSERT_EQ(::symlink(settings.c_str(), (home + "/kvr5.cfg").c_str()), 0);
    } else {
      tree_.Write("home/kvr5.cfg", original);
    }
    if (kind == UsersBackup) tree_.Write("home/kvr5.BAK", "the user's own\r\n");
    if (kind == LinkAtBackup) {
      ASSERT_EQ(::symlink(outside.c_str(), (home + "/kvr5.BAK").c_str()), 0);
    }
    if (kind == WriteProtected) {
      ASSERT_EQ(::chmod(settings.c_str(), 0444), 0);
    }

    const RunResult result = RunScript(script);
    EXPECT_EQ(result.exit_code, 0) << result.err;
    EXPECT_EQ(ReadAll(outside), "not a backup\n");
    if (kind == WriteProtected) {
      EXPECT_EQ(result.out, "refused\nrefused\n") << result.err;
      EXPECT_NE(result.err.find(settings + ": the file is write-protected"), std::string::npos) << result.err;
      EXPECT_EQ(ReadAll(settings), original);
      EXPECT_FALSE(std::filesystem::exists(home + "/kvr5.BAK"));
      continue;
    }
    EXPECT_EQ(result.out, "stored\nstored\n") << result.err;
    EXPECT_EQ(ReadAll(settings), "colour := 'blue';\r\nshade := 'light';\r\n");
    const std::string own = kind == UsersBackup || kind == LinkAtBackup ? "kvr5.1.BAK" : "kvr5.BAK";
    if (kind == UsersBackup) {
      EXPECT_EQ(ReadAll(home + "/kvr5.BAK"), "the user's own\r\n");
    }
    if (kind == LinkAtBackup) {
      EXPECT_TRUE(std::filesystem::is_symlink(home + "/kvr5.BAK"));
    }
    if (kind == LinkAtSettings) {
      EXPECT_TRUE(std::filesystem::is_symlink(home + "/kvr5.cfg"));
      EXPECT_EQ(std::filesystem::read_symlink(home + "/kvr5.cfg"), settings);
    }
    // Without the mark of its own backup, each change keeps one more.
    if (!marks) continue;
    EXPECT_EQ(ReadAll(home + "/" + own), "colour := 'blue';\r\nshade := 'dark';\r\n");
    EXPECT_FALSE(std::filesystem::exists(home + "/kvr5.2.BAK"));
    if (own == "kvr5.BAK") {
      EXPECT_FALSE(std::filesystem::exists(home + "/kvr5.1.BAK"));
    }
  }
}

TEST_F(BuiltinsProgramTest, TemporaryFileIsCreatedPrivate) {
  env_.Set("ORVATMP", tree_.Dir("tmp"));
  RunResult result = RunScript(R"(
void StartUp()
{
  StdOut(GetTmpFilespec("report", "txt"));
}
)");
  ASSERT_EQ(result.exit_code, 0) << result.err;
  std::string name = result.out.substr(0, result.out.find('\n'));
  EXPECT_EQ(name.rfind(tree_.Path("tmp/"), 0), 0u) << name;
  struct stat st {};
  ASSERT_EQ(::stat(name.c_str(), &st), 0) << name;
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(BuiltinsProgramTest, StdInOnATerminalGivesLongLinesWhole) {
  std::string path = tree_.Write("t.svx", R"(
void StartUp()
{
  String s;
  StringList l;
  l = StdIn();
  iterate s in l { StdOut("line of " + Str(StrLen(s))); }
}
)");
  // The first Ctrl-D ends StdIn's input, the second the prompt's.
  std::string input = std::string(400, 'x') + "\nshort\n\x04\x04";
  RunResult result = RunOnTerminal(ProgramPath(), {"-xprogram=" + path}, env_, tree_.Root(), "", input);
  EXPECT_FALSE(result.timed_out) << result.out;
  EXPECT_NE(result.out.find("line of 400\r\nline of 5\r\n"), std::string::npos) << result.out;
  EXPECT_EQ(result.exit_code, 0);
}

// Crypt's text is read back by DeCrypt in a later process, also under an
// account whose name has another length.
TEST_F(BuiltinsProgramTest, DeCryptGivesTheTextBackAcrossProcessesAndAccounts) {
  RunResult made = RunScript(R"(
void StartUp()
{
  StdOut(Crypt("secret text"));
  StdOut("[" + DeCrypt(Crypt("same run")) + "][" + DeCrypt("x") + "]");
}
)");
  ASSERT_EQ(made.exit_code, 0) << made.err;
  std::istringstream lines(made.out);
  std::string crypted, same_run;
  std::getline(lines, crypted);
  std::getline(lines, same_run);
  EXPECT_EQ(same_run, "[same run][]");
  EXPECT_EQ(crypted.find("secret"), std::string::npos);
  env_.Set("CRYPTED", crypted);
  const std::string reader = R"(
void StartUp()
{
  StdOut("[" + DeCrypt(GetEnv("CRYPTED")) + "]");
}
)";
  RunResult read = RunScript(reader);
  EXPECT_EQ(read.out, "[secret text]\n") << read.err;

  if (::geteuid() != 0) GTEST_SKIP() << "another account needs root";
  ::chmod(tree_.Root().c_str(), 0755);
  tree_.Write("t.svx", reader);
  ::chmod(tree_.Path("t.svx").c_str(), 0644);
  env_.Set("HOME", "/nonexistent");
  RunResult other = RunProgram("/usr/bin/setpriv",
                               {"--reuid=65534", "--regid=65534", "--clear-groups", ProgramPath(),
                                "-xprogram=" + tree_.Path("t.svx")},
                               env_, "/", "", "/dev/null");
  EXPECT_FALSE(other.timed_out);
  EXPECT_EQ(other.out, "[secret text]\n") << other.err;
}

}  // namespace
}  // namespace consoletest
