// Starting programs: command lines split before anything is put in, the
// system's own tools told by the template, failures shown in the
// "Orva - Error" box, and no child left unreaped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "base/sys/sys_env.h"
#include "base/sys/proc/sys_interrupt.h"
#include "toolkit/startup/tests/launch_fixture.h"
#include "toolkit/shell/tk_launch.h"
#include "toolkit/frames/tk_frame.h"
#include "platform/core/message.h"

namespace {

using tktest::LaunchTest;

// Children of this process that have ended but were not reaped.
int Zombies() {
  int count = 0;
  std::string self = std::to_string(::getpid());
  // Entries without a readable "stat", such as the non-process ones or a process that has just
  // gone, fail at getline and are skipped.
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    std::ifstream in(entry.path() / "stat");
    std::string stat;
    if (!std::getline(in, stat)) continue;
    // The program's name stands in parentheses and may itself hold blanks or ")", so the fields
    // are counted from the last ")". From "12 (a) b) Z 34", skipping two characters leaves "Z 34":
    // the state, then the parent's process number.
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(stat.substr(close + 2));
    std::string state, parent;
    rest >> state >> parent;
    if (state == "Z" && parent == self) ++count;
  }
  return count;
}

// In the third line, "a ""b""" opens a group, takes the blank as text, turns both doubled quotes
// into single ones and closes, giving a "b". A pair of quotes alone is still an argument, an empty
// one, while a blank line gives no arguments.
TEST(SplitCommand, QuotesGroupAndADoubledQuoteIsOne) {
  struct Case {
    const char* line;
    std::vector<std::string> arguments;
  } cases[] = {
      {"ed  a b", {"ed", "a", "b"}},
      {"\"/opt/my ed/ed\" \"$FILE\"", {"/opt/my ed/ed", "$FILE"}},
      {"say \"a \"\"b\"\"\" c", {"say", "a \"b\"", "c"}},
      {"x \"\"", {"x", ""}},
      {"  ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(shell_SplitCommand(c.line), c.arguments) << c.line;
  // Joining quotes the argument that holds a blank and leaves the others bare; parentheses and
  // semicolons need no quotes.
  EXPECT_EQ(shell_JoinCommand({"ed", "/x y/a.txt", "(p;w)a.txt"}), "ed \"/x y/a.txt\" (p;w)a.txt");
}

TEST_F(LaunchTest, OwnToolsGetTheIdentityOtherProgramsTheWorkingFile) {
  ArgumentDumper("xorvatool");
  ArgumentDumper("worva.exe");
  ArgumentDumper("dump");
  std::string file = tree_.Write("docs/a b.txt", "text\n");
  struct Case {
    const char* tool;
    const char* command;
    std::vector<std::string> arguments;
  } cases[] = {
      {"xorvatool", "xorvatool $FILE", {"(p;w)a b.txt"}},
      {"worva.exe", "worva.exe $FILE", {"(p;w)a b.txt"}},
      // The identity names a product "orvalib", the template no own tool.
      {"dump", "dump $DOCID \"$FILE\" $DOCID$DOCID", {"(orvalib;w)a b.txt", file, "(orvalib;w)a b.txt(orvalib;w)a b.txt"}},
  };
  for (const Case& c : cases) {
    // The number of expected arguments picks the identity: the two own tools expect one and run
    // under "(p;w)", the dumper expects three and runs under "(orvalib;w)".
    std::string identity = c.arguments.size() == 1 ? "(p;w)a b.txt" : "(orvalib;w)a b.txt";
    // shell_RunTool writes the expanded command line back into its last parameter, so every case
    // starts from a fresh copy of the template.
    std::string command = c.command;
    std::string working;
    // An assertion, because after a failed start DumpedArguments would wait its full five seconds
    // for a file that nobody writes.
    ASSERT_EQ(shell_RunTool("sorvelain", identity, file, "a b.txt", 0, working, command), 1) << c.command;
    // The dumper script writes to a temporary name and then renames it, so once the ".args" file
    // exists it is complete.
    EXPECT_EQ(DumpedArguments(c.tool), c.arguments) << c.command;
    std::vector<std::string> started{c.tool};
    started.insert(started.end(), c.arguments.begin(), c.arguments.end());
    // The command handed back must split into the tool and the same arguments, so a value with a
    // blank, such as "(p;w)a b.txt", has to come back quoted.
    EXPECT_EQ(shell_SplitCommand(command), started);
  }
  // A plain file has no identity: "$DOCID" is its path.
  std::string command = "dump $DOCID";
  std::string working;
  // The last case of the table left its "dump.args" behind; DumpedArguments would find it at once
  // and return the old arguments.
  std::filesystem::remove(tree_.Path("bin/dump.args"));
  ASSERT_EQ(shell_RunTool("sorvelain", "", file, "a b.txt", 0, working, command), 1);
  EXPECT_EQ(DumpedArguments("dump"), std::vector<std::string>{file});
  EXPECT_TRUE(answers_->shown.empty());
}

TEST_F(LaunchTest, AProgramThatCannotStartShowsTheApiErrorBox) {
  std::string command = "no-such-program-kv $FILE";
  std::string working;
  std::string file = tree_.Write("docs/a.txt", "text\n");
  EXPECT_EQ(shell_RunTool("sorvelain", "(p;w)a.txt", file, "a.txt", 0, working, command), 0);
  EXPECT_EQ(shell_RunProgram("", false), 0);
  // One box for the unknown program and one for the empty command; both calls answered 0.
  ASSERT_EQ(answers_->shown.size(), 2u);
  EXPECT_EQ(answers_->shown[0].title, u"Orva - Error");
  EXPECT_NE(tktest::Narrow(answers_->shown[0].text).find("no-such-program-kv"), std::string::npos);
}

TEST_F(LaunchTest, RunAndWaitWaitsAndAnswersMinusOneWhenNothingStarts) {
  // The entry is there to show that the calls leave the vector as it is: it is compared again
  // after the last one.
  std::vector<std::string> output{"kept"};
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(util_RunProgramAndWait("sleep 0.2", output), 0);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
  // The exit code is not passed on: a program that ends with 3 still gives 0. A blank command line
  // also gives 0 and shows no box; -1 is kept for a program that cannot be started.
  EXPECT_EQ(util_RunProgramAndWait("sh -c \"exit 3\"", output), 0);
  EXPECT_EQ(util_RunProgramAndWait("  ", output), 0);
  EXPECT_TRUE(answers_->shown.empty());
  EXPECT_EQ(util_RunProgramAndWait("no-such-program-kv", output), -1);
  ASSERT_EQ(answers_->shown.size(), 1u);
  EXPECT_EQ(answers_->shown[0].title, u"Orva - Error");
  EXPECT_EQ(output, std::vector<std::string>{"kept"});
}

TEST_F(LaunchTest, RunAndWaitEndsTheProgramWhenTheClientIsAskedToEnd) {
  std::vector<std::string> output;
  // A session end that comes while the script waits (the signal handler
  // asks for the stop from another thread's view: here, a thread).
  std::thread asker([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    sys_RequestStop();
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(util_RunProgramAndWait("sleep 30", output), 0);
  auto waited = std::chrono::steady_clock::now() - start;
  // The thread is joined before the request is cleared, so that its request cannot arrive after
  // the clearing and stay set for a later test.
  asker.join();
  sys_ClearStopRequest();
  EXPECT_LT(waited, std::chrono::seconds(1));
  EXPECT_EQ(Zombies(), 0) << "the ended program is reaped";
}

TEST_F(LaunchTest, RunAndWaitEndsTheProgramAtOnceWhenTheMainWindowsCloseWaits) {
  FrameWindow* main = tk_CreateMainFrame(Rect{0, 0, 299, 199}, WString("Main"), 0, 0);
  ASSERT_NE(main, nullptr);
  // The client's look: a close waiting asks the command to stop.
  sys_SetStopPoll([] {
    if (tk_CloseWaiting() != 0) sys_RequestStop();
  });
  // The manager's close, not yet read: the loop waits for the command.
  pw::PostMessageW(main->window(), pw::WM_CLOSE, 0, 0);
  std::vector<std::string> output;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(util_RunProgramAndWait("sleep 30", output), 0);
  auto waited = std::chrono::steady_clock::now() - start;
  // The script that called it is asked to stop as well.
  EXPECT_TRUE(sys_StopRequested());
  // The poll goes first: while it is installed, another look at the waiting close could set the
  // request again after it was cleared.
  sys_SetStopPoll(nullptr);
  sys_ClearStopRequest();
  EXPECT_LT(waited, std::chrono::milliseconds(600));
  EXPECT_EQ(Zombies(), 0) << "the ended program is reaped";
  pw::MSG msg;
  // The posted WM_CLOSE may still be queued. It is removed without being dispatched, so it does
  // not outlive the frame destroyed below.
  while (pw::PeekMessageW(&msg, nullptr, 0, 0, pw::PM_REMOVE)) {
  }
  tk_DestroyFrame(main);
}

TEST_F(LaunchTest, StartedProgramsAreReapedWhenTheyEnd) {
  for (int i = 0; i < 3; ++i) EXPECT_EQ(shell_RunProgram("true", false), 1);
  int zombies = Zombies();
  // Reaping may come a little after the programs end, so the count is polled for up to two seconds
  // (200 times 10 ms) before it is judged.
  for (int i = 0; i < 200 && zombies != 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    zombies = Zombies();
  }
  EXPECT_EQ(zombies, 0);
}

TEST_F(LaunchTest, ShellOpenUsesTheAssociationWithTheFileForPercentOne) {
  ArgumentDumper("viewer");
  // The lookup takes two steps: the extension ".pic" leads to the type "picfile", whose open
  // command is run. The file's name has a blank, so the test also shows that the path put in for
  // "%1" stays one argument.
  WriteAssoc(".pic = picfile\npicfile\\shell\\open\\command = viewer -r \"%1\"\n");
  std::string file = tree_.Write("docs/my pic.pic", "x");
  EXPECT_EQ(shell_ShellOpen(file), 1);
  EXPECT_EQ(DumpedArguments("viewer"), (std::vector<std::string>{"-r", file}));
}

TEST_F(LaunchTest, TheFolderToolDropsAnEmptyOrvaRoot) {
  env_Set("ORVA_ROOT", "");
  // The result is not checked, as the test puts no "harnfold" into bin. What counts is that both
  // ways of reading the variable answer 0 afterwards.
  shell_RunProgram("harnfold -x", false);
  std::string value;
  EXPECT_EQ(sys_GetEnvironment("ORVA_ROOT", value), 0);
  EXPECT_EQ(env_Get("ORVA_ROOT", value), 0);
}

}  // namespace
