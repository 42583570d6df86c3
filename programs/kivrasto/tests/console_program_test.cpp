// The console program kivrasto run as a process: prompt, command lines,
// the start-script search, the installed layout and message handlers.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <string>

#include "base/sys/tests/program_runner.h"
#include "base/text/sanitizer.h"

namespace consoletest {
namespace {

std::string ShippedScript() { return std::string(KV_SOURCE_DIR) + "/svx/kivrasto.svx"; }

// A script that does not compile; its message names the marker, which
// shows which file was compiled.
std::string BrokenScript(const std::string& marker) { return "void F()\n{\n  " + marker + " = ;\n}\n"; }

class ConsoleProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("HOME", tree_.Dir("home"));
    env_.Set("KIVRASTO_ROOT", tree_.Dir("root"));
    env_.Set("CILBASE", tree_.Path("cilbase.cil"));
    std::filesystem::create_directories(tree_.Path("root/svx"));
    std::filesystem::copy_file(ShippedScript(), tree_.Path("root/svx/kivrasto.svx"));
  }

  RunResult Run(std::vector<std::string> args, const std::string& input) {
    RunResult result = RunProgram(ProgramPath(), std::move(args), env_, tree_.Root(), input);
    EXPECT_FALSE(result.timed_out);
    return result;
  }

  TempTree tree_;
  Environment env_;
};

TEST_F(ConsoleProgramTest, NoPromptWhenInputIsNotATerminal) {
  RunResult result = Run({}, "");
  EXPECT_EQ(result.exit_code, 0) << result.err;
  EXPECT_EQ(result.out, "");
}

TEST_F(ConsoleProgramTest, PromptOnATerminalIsWrittenLiterally) {
  struct Case {
    std::vector<std::string> args;
    std::string prompt;
  };
  const Case cases[] = {{{}, "Kivrasto> "}, {{"-xprompt=K%>"}, "K%>"}, {{"-xprompt=%s%d> "}, "%s%d> "}};
  for (const Case& c : cases) {
    // Ctrl-D at the start of a line is the end of the terminal's input.
    RunResult result = RunOnTerminal(ProgramPath(), c.args, env_, tree_.Root(), c.prompt, "\x04");
    EXPECT_FALSE(result.timed_out) << result.out;
    EXPECT_EQ(result.exit_code, 0) << result.out;
    EXPECT_NE(result.out.find(c.prompt), std::string::npos) << result.out;
    if (c.prompt != "Kivrasto> ") {
      EXPECT_EQ(result.out.find("Kivrasto> "), std::string::npos) << result.out;
    }
  }
}

TEST_F(ConsoleProgramTest, InteractiveFailuresGoOnAndQuitEnds) {
  RunResult result = RunOnTerminal(ProgramPath(), {}, env_, tree_.Root(), "Kivrasto> ", "bogus\nhelp\nquit\n");
  EXPECT_FALSE(result.timed_out) << result.out;
  EXPECT_EQ(result.exit_code, 0) << result.out;
  EXPECT_NE(result.out.find("kivrasto: Invalid command:"), std::string::npos) << result.out;
  EXPECT_NE(result.out.find("add_global_doc <product> <docname> <filespec>"), std::string::npos) << result.out;
  // One prompt before each of the three lines.
  size_t prompts = 0;
  for (size_t at = result.out.find("Kivrasto> "); at != std::string::npos; at = result.out.find("Kivrasto> ", at + 1)) {
    ++prompts;
  }
  EXPECT_EQ(prompts, 3u) << result.out;
}

TEST_F(ConsoleProgramTest, MissingStartOrUserScriptEndsTheRun) {
  for (const char* option : {"-xprog=missing.svx", "-xuser=missing.svx"}) {
    RunResult result = Run({option}, "help\n");
    EXPECT_EQ(result.exit_code, 1) << option;
    EXPECT_NE(result.err.find("File not found: missing.svx"), std::string::npos) << option << "\n" << result.err;
    EXPECT_EQ(result.out, "") << option;
  }
}

// A script that calls what it does not declare, or assigns a float to an
// int, fails at run time with the line and the words the checker uses;
// what ran before the line has run.
TEST_F(ConsoleProgramTest, RunTimeFailuresNameTheLine) {
  const struct {
    const char* body;
    const char* message;
  } cases[] = {
      {"  NoSuchFunction(1);\n", "Line 4: undeclared identifier: NoSuchFunction"},
      {"  KVDocument d;\n  d.NoSuchMember();\n", "Line 5: undeclared classmember: NoSuchMember"},
      {"  int a;\n  a = 7 / 2;\n", "Line 5: type mismatch in assignment"},
      {"  int a;\n  a = Missing(2);\n", "Line 5: undeclared identifier: Missing"},
      // A member without a value handed on as an argument.
      {"  KVDocument d;\n  T(d.Create());\n", "Line 5: argument mismatch: T"},
      // An int read in a loop before anything set it.
      {"  int i;\n  int n;\n  i = 0;\n  loop\n  {\n    if (i >= n)\n    {\n      break;\n    }\n"
       "    i = i + 1;\n  }\n",
       "Line 9: identifier used before set: n"},
      {"  int i;\n  loop\n  {\n    i = i + 1;\n    break;\n  }\n", "Line 7: identifier used before set: i"},
  };
  for (const auto& c : cases) {
    tree_.Write("run.svx", std::string("void StartUp()\n{\n  StdOut(\"before\");\n") + c.body +
                               "  StdOut(\"after\");\n}\n\nvoid T(int x)\n{\n  StdOut(Str(x));\n}\n");
    RunResult result = Run({"-xprogram=run.svx"}, "");
    EXPECT_EQ(result.exit_code, 1) << c.body;
    EXPECT_EQ(result.out, "before\n") << c.body;
    EXPECT_NE(result.err.find(c.message), std::string::npos) << c.body << "\n" << result.err;
  }
}

// A value read before it was set is named once, at the line that read it,
// however many calls the failure goes back through; a variable handed to a
// call is not blamed for the call's failure.
TEST_F(ConsoleProgramTest, AnUnsetValueIsNamedOnceWhereItWasRead) {
  const struct {
    const char* script;
    const char* message;
  } cases[] = {
      {"void StartUp()\n{\n  StdOut(\"before\");\n  StdOut(Str(F(3)));\n}\n\nint F(int n)\n{\n  int u;\n"
       "  if (n == 0)\n  {\n    return u + 1;\n  }\n  return F(n - 1) + u;\n}\n",
       "Line 12: identifier used before set: u\n"},
      {"void StartUp()\n{\n  StdOut(\"before\");\n  int r;\n  Fail(r);\n}\n\nvoid Fail(int x)\n{\n"
       "  NoSuchFunction(x);\n}\n",
       "Line 10: undeclared identifier: NoSuchFunction\n"},
  };
  for (const auto& c : cases) {
    tree_.Write("run.svx", c.script);
    RunResult result = Run({"-xprogram=run.svx"}, "");
    EXPECT_EQ(result.exit_code, 1) << c.script;
    EXPECT_EQ(result.out, "before\n") << c.script;
    EXPECT_EQ(result.err, c.message) << c.script;
  }
}

TEST_F(ConsoleProgramTest, StartScriptSearchOrder) {
  env_.Set("ORVA_PROJ", tree_.Dir("proj"));
  env_.Set("ORVA_COMPANY", tree_.Dir("company"));
  tree_.Write("home/kivrasto.svx", BrokenScript("home_script"));
  tree_.Write("proj/kivrasto.svx", BrokenScript("project_script"));
  tree_.Write("company/kivrasto.svx", BrokenScript("company_script"));
  tree_.Write("root/svx/kivrasto.svx", BrokenScript("root_script"));
  tree_.Write("proj/other.svx", BrokenScript("named_script"));
  tree_.Write("explicit.svx", BrokenScript("explicit_script"));

  struct Step {
    std::vector<std::string> args;
    const char* marker;
    const char* remove_after;  // "" keeps every file
  };
  const Step steps[] = {
      {{"-xprogram=" + tree_.Path("explicit.svx")}, "explicit_script", ""},
      {{"-xsvx=other.svx"}, "named_script", ""},
      {{}, "home_script", "home/kivrasto.svx"},
      {{}, "project_script", "proj/kivrasto.svx"},
      {{}, "company_script", "company/kivrasto.svx"},
      {{}, "root_script", "root/svx/kivrasto.svx"},
  };
  for (const Step& step : steps) {
    RunResult result = Run(step.args, "");
    EXPECT_EQ(result.exit_code, 1) << step.marker;
    EXPECT_NE(result.err.find(step.marker), std::string::npos) << step.marker << "\n" << result.err;
    if (step.remove_after[0] != '\0') std::filesystem::remove(tree_.Path(step.remove_after));
  }
  // With none left, the default path names the root's file, which is gone.
  RunResult result = Run({}, "");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("File not found: KIVRASTO_ROOT:/svx/kivrasto.svx"), std::string::npos) << result.err;
}

TEST_F(ConsoleProgramTest, InstalledProgramFindsItsScriptWithoutTheRootVariable) {
  env_.Unset("KIVRASTO_ROOT");
  struct Case {
    const char* program_dir;  // the root is this less a last "bin" in any case
    const char* root;
  };
  const Case cases[] = {{"k/bin", "k"}, {"k2/BIN", "k2"}, {"k3", "k3"}};
  for (const Case& c : cases) {
    std::string program = tree_.Path(std::string(c.program_dir) + "/kivrasto");
    std::filesystem::create_directories(tree_.Path(c.program_dir));
    std::filesystem::copy_file(ProgramPath(), program);
    std::string marker = std::string("installed_in_") + c.root;
    tree_.Write(std::string(c.root) + "/svx/kivrasto.svx", BrokenScript(marker));
    RunResult broken = RunProgram(program, {}, env_, tree_.Root(), "");
    EXPECT_EQ(broken.exit_code, 1) << c.program_dir;
    EXPECT_NE(broken.err.find(marker), std::string::npos) << c.program_dir << "\n" << broken.err;
  }

  // The shipped script compiles and the run ends cleanly at the end of input.
  std::filesystem::copy_file(ShippedScript(), tree_.Path("k/svx/kivrasto.svx"),
                             std::filesystem::copy_options::overwrite_existing);
  RunResult shipped = RunProgram(tree_.Path("k/bin/kivrasto"), {}, env_, tree_.Root(), "");
  EXPECT_EQ(shipped.exit_code, 0) << shipped.err;
  EXPECT_EQ(shipped.err, "");
}

TEST_F(ConsoleProgramTest, OverLongLineIsOneFailedLine) {
  RunResult result = Run({}, std::string(400, 'x') + "\nhelp\n");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("kivrasto: Line too long: more than 300 characters"), std::string::npos) << result.err;
  // Neither the line nor its tail ran as a command.
  EXPECT_EQ(result.err.find("Invalid command"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("add_global_doc"), std::string::npos);
}

TEST_F(ConsoleProgramTest, LineThatDoesNotParseIsAFailedLine) {
  RunResult result = Run({}, "show 'abc\nhelp\n");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.err.find("show ?" "?'abc"), std::string::npos) << result.err;
  EXPECT_EQ(result.out.find("add_global_doc"), std::string::npos);
}

TEST_F(ConsoleProgramTest, UtfEightConsoleTextCountsAndEchoesAsCharacters) {
  env_.Set("LC_ALL", "C.UTF-8");
  std::string letters;
  for (int i = 0; i < 200; ++i) letters += "\xC3\xA4";  // 200 times a-umlaut: 400 bytes
  // 201 characters: not too long; the unterminated quote is echoed in the
  // console's encoding.
  RunResult result = Run({}, "'" + letters + "\n");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_EQ(result.err.find("Line too long"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("?" "?'" + letters), std::string::npos) << result.err;
}

TEST_F(ConsoleProgramTest, ReadErrorEndsTheInput) {
  // Reading a directory fails at once and for ever: the loop must end.
  RunResult result = RunProgram(ProgramPath(), {}, env_, tree_.Root(), "", tree_.Root(), 10);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 0) << result.err;
}

TEST_F(ConsoleProgramTest, HelpRunsAndABogusLineFails) {
  RunResult failing = Run({}, "help\nbogus\n");
  EXPECT_EQ(failing.exit_code, 1);
  EXPECT_EQ(failing.out.rfind("add_global_doc <product> <docname> <filespec>\n", 0), 0u) << failing.out;
  EXPECT_NE(failing.err.find("kivrasto: Invalid command:"), std::string::npos) << failing.err;
  EXPECT_NE(failing.err.find("??"), std::string::npos) << failing.err;

  RunResult quitting = Run({}, "help\nquit\nbogus\n");
  EXPECT_EQ(quitting.exit_code, 0) << quitting.err;
  EXPECT_EQ(quitting.err, "");

  // "help" with further words lists the commands all the same; the run
  // then ends at the first line that fails.
  RunResult asking = Run({}, "HeLp me\nshow versoins p\nhelp\n");
  EXPECT_EQ(asking.exit_code, 1);
  EXPECT_EQ(std::count(asking.out.begin(), asking.out.end(), '\n'), 85) << asking.out;
  EXPECT_EQ(asking.err, "kivrasto: Invalid command:\nshow ??versoins p\n");
}

TEST_F(ConsoleProgramTest, CommandFromTheCommandLineRunsOnce) {
  RunResult once = Run({"-xprompt=P", "help"}, "bogus\n");
  EXPECT_EQ(once.exit_code, 0) << once.err;
  EXPECT_NE(once.out.find("add_global_doc"), std::string::npos);
  EXPECT_EQ(once.out.find("P"), once.out.find("P <"));  // no prompt written
  EXPECT_EQ(once.err, "");

  RunResult failing = Run({"bogus", "words"}, "");
  EXPECT_EQ(failing.exit_code, 1);
  EXPECT_NE(failing.err.find("kivrasto: Invalid command:"), std::string::npos) << failing.err;
}

TEST_F(ConsoleProgramTest, MessageHandlerReceivesTheEngineError) {
  std::string script = tree_.Write("handler.svx",
                                   "class MessageHandler\n"
                                   "{\n"
                                   "  void SystemError(String text)\n"
                                   "  {\n"
                                   "    StdOut(\"ERR:\" + text);\n"
                                   "  }\n"
                                   "}\n"
                                   "void Command()\n"
                                   "{\n"
                                   "  KVDatabase.Command(ArgGetArgv());\n"
                                   "}\n");
  RunResult result = Run({"-xprogram=" + script}, "bogus\n");
  EXPECT_EQ(result.exit_code, 1);
  EXPECT_NE(result.out.find("ERR:kivrasto: Invalid command:"), std::string::npos) << result.out;
  EXPECT_EQ(result.err.find("Invalid command"), std::string::npos) << result.err;
}

TEST_F(ConsoleProgramTest, FailingMessageHandlerDoesNotCallItselfAgain) {
  std::string script = tree_.Write("failing.svx",
                                   "class MessageHandler\n"
                                   "{\n"
                                   "  void SystemError(String text)\n"
                                   "  {\n"
                                   "    KVDatabase.Command(\"bogus again\");\n"
                                   "  }\n"
                                   "}\n"
                                   "void Command()\n"
                                   "{\n"
                                   "  KVDatabase.Command(ArgGetArgv());\n"
                                   "}\n");
  RunResult result = Run({"-xprogram=" + script, "-xstackdump"}, "bogus\n");
  EXPECT_EQ(result.exit_code, 1);
  // The handler's own failure is printed directly.
  EXPECT_NE(result.err.find("again"), std::string::npos) << result.err;
}

// A loop that never ends, with or without a change in its rounds, runs
// until SIGINT ends the console the way it ends any program: status 130,
// no crash before it.
TEST_F(ConsoleProgramTest, AnEndlessLoopInStartUpRunsUntilSigint) {
  const std::string loops[] = {"loop { }", "loop { i = i + 1; }"};
  for (const std::string& loop : loops) {
    SCOPED_TRACE(loop);
    const std::string script =
        tree_.Write("loop.svx", "void StartUp()\n{\n  int i;\n  i = 0;\n  " + loop + "\n}\n");
    std::vector<std::string> args = {ProgramPath(), "-xprogram=" + script};
    std::vector<std::string> env_entries = env_.Entries();
    std::vector<char*> argv = Pointers(args);
    std::vector<char*> envp = Pointers(env_entries);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 0);
      ::dup2(null, 1);
      // SIGINT at its default action, whatever the test program set.
      ::signal(SIGINT, SIG_DFL);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(127);
    }
    ASSERT_GT(pid, 0);
    // Long enough for the start-up to reach the loop, and for a loop that
    // the compiler made into something else to show it.
    ::usleep(500 * 1000);
    int status = 0;
    EXPECT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "ended before the signal, status " << status;
    ::kill(pid, SIGINT);
    pid_t done = 0;
    for (int i = 0; i < 500 && done == 0; ++i) {
      done = ::waitpid(pid, &status, WNOHANG);
      if (done == 0) ::usleep(10 * 1000);
    }
    if (done == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ADD_FAILURE() << "still running five seconds after SIGINT";
      continue;
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    EXPECT_EQ(code, 130);
  }
}

}  // namespace
}  // namespace consoletest

namespace consoletest {
namespace {

TEST(ConsoleOutOfMemory, AScriptThatAllocatesWithoutEndFailsWithItsCallStack) {
#if defined(KV_ADDRESS_SANITIZER)
  GTEST_SKIP() << "the sanitizer's shadow memory does not fit an address-space limit";
#else
  TempTree tree;
  tree.Write("grow.svx",
             "void Grow(String s)\n{\n  String t;\n  StringList l;\n  t = s;\n"
             "  loop { t = t + t; l = StringToChars(t); }\n}\n"
             "void StartUp()\n{\n  Grow(\"0123456789abcdef\");\n}\n");
  Environment env;
  env.Set("HOME", tree.Dir("home"));
  env.Set("CILBASE", tree.Path("cilbase.cil"));
  // An address space of 256 MiB: the list of the doubling text's
  // characters runs out of it after a few rounds.
  RunResult result = RunProgram("/usr/bin/prlimit", {"--as=268435456", ProgramPath(), "-xprogram=" + tree.Path("grow.svx")},
                                env, tree.Root(), "", "/dev/null", 100);
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 1) << result.err;
  EXPECT_NE(result.err.find("Script error: out of memory"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("Grow\n"), std::string::npos) << result.err;
  EXPECT_NE(result.err.find("StartUp\n"), std::string::npos) << result.err;
#endif
}

}  // namespace
}  // namespace consoletest
