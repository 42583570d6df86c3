// Runs a built tool as a process for the tools' tests: arguments, exactly
// the given environment and the working directory in; exit code and the
// bytes of standard output and standard error out. Each run is killed after
// a time-out. Also a temporary directory tree that the tests fill.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/sys/tests/program_runner.h"

namespace tooltest {

// exit_code is -1 when the tool did not end by itself.
using ToolRun = consoletest::RunResult;
using TempTree = consoletest::TempTree;

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// Runs `program` with exactly the given environment ("NAME=value" entries)
// in `cwd`; standard input is /dev/null.
inline ToolRun RunTool(const std::string& program, const std::vector<std::string>& args,
                       const std::vector<std::string>& env, const std::string& cwd, int timeout_seconds = 30) {
  return consoletest::RunProgram(program, args, consoletest::Environment::Exactly(env), cwd, "",
                                 std::string("/dev/null"), timeout_seconds);
}

}  // namespace tooltest
