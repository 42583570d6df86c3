// What one run of fensil on a small document costs besides its work: the
// program carries no file stream library, and the names it looks at before
// writing are each looked at no more often than their checks need.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::ReadFile;
using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::WriteFile;

// The standard library's file streams, linked in, bring its locale and
// stream machinery with them: a third more program to load at every start.
// Their type names stay in the program (its run-time type data) even when it
// is stripped.
TEST(FensilStartUp, ProgramCarriesNoFileStream) {
  std::string program(std::filesystem::file_size(KV_FENSIL), '\0');
  ASSERT_FALSE(program.empty());
  std::ifstream(KV_FENSIL, std::ios::binary).read(program.data(), static_cast<std::streamsize>(program.size()));
  EXPECT_EQ(program.find("13basic_filebuf"), std::string::npos);
  EXPECT_EQ(program.find("14basic_ifstream"), std::string::npos);
}

// How many of the traced system calls before the first rename name `path`
// exactly: the looks at a name before the run writes anything.
int CallsNaming(const std::string& trace, const std::string& path) {
  std::istringstream lines(trace);
  int count = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("rename(") != std::string::npos) break;
    if (line.find("\"" + path + "\"") != std::string::npos) ++count;
  }
  return count;
}

// A personal mount table nobody wrote is opened once and looked at once
// after the open failed (the refusal of standard error's file needs no look
// of its own). The input, the output and the xtr name are each looked at
// once for all the checks that tell them apart (the xtr file is neither the
// input nor the output), whether the outputs are there yet or not; the rest
// are the input's reads and the staging of the outputs.
TEST(FensilStartUp, NamesAreLookedAtOnceForTheirChecks) {
  std::string strace;
  for (const char* path : {"/usr/bin/strace", "/bin/strace"})
    if (::access(path, X_OK) == 0) strace = path;
  if (strace.empty()) GTEST_SKIP() << "strace is not installed: the calls cannot be counted";
  TempTree tree;
  WriteFile(tree.Path("in.txt"), "Small text\nsecond line\n");
  const std::string trace = tree.Path("trace");
  for (const char* outputs : {"not there yet", "there"}) {
    SCOPED_TRACE(std::string("outputs ") + outputs);
    auto run = RunTool(strace, {"-f", "-qq", "-o", trace, KV_FENSIL, "in.txt"},
                       {"PATH=/usr/bin:/bin", "HOME=" + tree.Root(), "ORVA_CACHE=" + tree.Path("cache")},
                       tree.Root());
    ASSERT_EQ(run.exit_code, 0) << run.err;
    ASSERT_EQ(ReadFile(tree.Path("in.pri")), "Small text\r\nsecond line\r\n");
    const std::string calls = ReadFile(trace);
    EXPECT_EQ(CallsNaming(calls, tree.Path("mount.cfg")), 3) << calls;
    EXPECT_LE(CallsNaming(calls, tree.Path("in.xtr")), 2) << calls;
    EXPECT_LE(CallsNaming(calls, tree.Path("in.pri")), 2) << calls;
    EXPECT_LE(CallsNaming(calls, tree.Path("in.txt")), 7) << calls;
  }
}

}  // namespace
