// The programs as a newcomer first meets them: a missing product list, a
// start script or input file that is not there, no display. Each run is a
// process with exactly the environment given; each must end with the exit
// code a user expects and a message that names the cause.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

struct Case {
  std::string what;
  std::string program;
  std::vector<std::string> args;
  int exit_code;
  std::string message;  // a part of standard error; "<tree>" is the run's directory
};

std::string Expand(std::string text, const std::string& tree) {
  for (std::size_t at; (at = text.find("<tree>")) != std::string::npos;) text.replace(at, 6, tree);
  return text;
}

// A display number no X server answers on: none has its socket.
std::string DeadDisplay() {
  for (int n = 987;; ++n) {
    struct stat st {};
    if (::stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) != 0) return ":" + std::to_string(n);
  }
}

void RunCases(const std::vector<Case>& cases, const std::vector<std::string>& extra_env) {
  for (const Case& c : cases) {
    TempTree tree;
    std::vector<std::string> env = {"HOME=" + tree.Root(), "PATH=/usr/bin:/bin"};
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    std::vector<std::string> args;
    for (const std::string& a : c.args) args.push_back(Expand(a, tree.Root()));
    const ToolRun run = RunTool(c.program, args, env, tree.Root(), 30);
    const std::string message = Expand(c.message, tree.Root());
    EXPECT_EQ(run.exit_code, c.exit_code) << c.program << ": " << c.what << "\nstderr: " << run.err << "\nstdout: " << run.out;
    EXPECT_NE(run.err.find(message), std::string::npos)
        << c.program << ": " << c.what << ": expected \"" << message << "\" on standard error, got:\n"
        << run.err << "\nstdout: " << run.out;
  }
}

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
          {"filetest on a missing file", KV_PROGRAM_FILETEST, {"nosuch", "other"}, 2, "Error in stat for first arg"},
      },
      {});
}

// The window programs with no display to open: the message names the
// display (or says DISPLAY is unset), the exit code is 1, and nothing aborts.
TEST(FailureReasons, WindowProgramsWithoutADisplay) {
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
  const std::string dead = DeadDisplay();
  for (const auto& [display, message] :
       {std::pair<std::string, std::string>{"", "cannot open display: DISPLAY is not set"},
        {dead, "cannot open display \"" + dead + "\""}}) {
    std::vector<Case> cases;
    for (const auto& [program, args] : programs) {
      cases.push_back({"DISPLAY=" + display, program, args, 1, message});
    }
    // The first round runs with DISPLAY not set at all.
    RunCases(cases, display.empty() ? std::vector<std::string>{} : std::vector<std::string>{"DISPLAY=" + display});
  }
}

}  // namespace
