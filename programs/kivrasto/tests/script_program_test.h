// A console program run on a start script: a temporary tree with its own
// home, root and product base, and the script given as text or as a file of
// tests/data.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/sys/tests/program_runner.h"

namespace consoletest {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::string DataFile(const std::string& name) {
  return std::string(KV_SOURCE_DIR) + "/programs/kivrasto/tests/data/" + name;
}

class ScriptProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    env_.Set("HOME", tree_.Dir("home"));
    env_.Set("KIVRASTO_ROOT", tree_.Dir("root"));
    env_.Set("CILBASE", tree_.Path("cilbase.cil"));
  }

  // Runs the script text as the start script, input not a terminal.
  RunResult RunScript(const std::string& script) {
    return RunScriptFile(tree_.Write("t.svx", script));
  }
  RunResult RunScriptFile(const std::string& path) {
    RunResult result = RunProgram(ProgramPath(), {"-xprogram=" + path}, env_, tree_.Root(), "", "/dev/null");
    EXPECT_FALSE(result.timed_out);
    return result;
  }

  TempTree tree_;
  Environment env_;
};

}  // namespace consoletest
