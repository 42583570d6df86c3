// The frame of the checker's process tests: scriptcheck run in a work
// folder, with a root and a product list that checking must never touch.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/sys/tests/program_runner.h"

namespace checkertest {

using consoletest::Environment;
using consoletest::RunProgram;
using consoletest::RunResult;
using consoletest::TempTree;

inline std::string CheckerPath() { return std::string(KV_BINARY_DIR) + "/programs/scriptcheck/scriptcheck"; }

class CheckerTest : public ::testing::Test {
 protected:
  CheckerTest() {
    root_ = tree_.Dir("root");
    env_.Set("HOME", tree_.Dir("home"));
    env_.Set("KIVRASTO_ROOT", root_);
    env_.Set("CILBASE", tree_.Path("cilbase.cil"));
    tree_.Dir("work");
  }

  // Runs the checker in the work folder.
  RunResult Run(std::vector<std::string> args) {
    RunResult result = RunProgram(CheckerPath(), std::move(args), env_, tree_.Path("work"), "");
    EXPECT_FALSE(result.timed_out);
    // Checking never opens the database: the root stays empty.
    EXPECT_TRUE(std::filesystem::is_empty(root_));
    EXPECT_FALSE(std::filesystem::exists(tree_.Path("cilbase.cil")));
    return result;
  }
  // Checks the script text as the start script.
  RunResult Check(const std::string& script) {
    tree_.Write("work/s.svx", script);
    return Run({"s.svx"});
  }

  TempTree tree_;
  Environment env_;
  std::string root_;
};

}  // namespace checkertest
