// The names typed to the tools that convert them (tolbun, quismo) are the
// names the file system holds, under a UTF-8 locale and under C alike:
// characters outside ASCII, blanks, and a byte that is no UTF-8 name the
// very files, read and written under those names and no others. The
// programs run as processes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

// Every file under `dir` by its name's bytes, with its content.
std::map<std::string, std::string> Files(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] = tooltest::ReadFile(entry.path().string());
  return files;
}

const std::string kGrammar = "TABBEGIN words\nSTATE FIRST 20\nTRANS EOS PARSEEXIT 0 0\nTABEND\n";
const std::string kTableMark = "static parsstate_t _far words[] = {";

TEST(TypedNames, TheToolsReadAndWriteExactlyTheFilesNamed) {
  const struct Case {
    const char* what;
    std::string program;
    std::vector<std::string> args;
    std::string input;    // the file read, made beforehand
    std::string text;     // what it holds
    std::string written;  // the only file made
  } cases[] = {
      {"tolbun's output with accents and a blank", KV_PROGRAM_TOLBUN, {"-makefile=mk", "-output=é ü.mk"}, "mk",
       "all: one\n", "é ü.mk"},
      {"tolbun's make file with an accent", KV_PROGRAM_TOLBUN, {"-makefile=é.txt"}, "é.txt", "all: two\n",
       "Makefile"},
      {"tolbun's Cyrillic names", KV_PROGRAM_TOLBUN, {"-makefile=Жк.txt", "-output=Р.mk"}, "Жк.txt", "all: four\n",
       "Р.mk"},
      {"tolbun's names holding a byte that is no UTF-8", KV_PROGRAM_TOLBUN, {"-makefile=\xFFm.txt", "-output=\xFE.mk"},
       "\xFFm.txt", "all: three\n", "\xFE.mk"},
      {"quismo's Cyrillic output", KV_PROGRAM_QUISMO, {"-output=Р,.txt", "words.grm"}, "words.grm", kGrammar,
       "Р,.txt"},
      {"quismo's grammar with an umlaut", KV_PROGRAM_QUISMO, {"ä.grm"}, "ä.grm", kGrammar, "ä.cc"},
      {"quismo's grammar holding a byte that is no UTF-8", KV_PROGRAM_QUISMO, {"\xE4.grm"}, "\xE4.grm", kGrammar,
       "\xE4.cc"},
  };
  TempTree tree;
  int n = 0;
  for (const char* locale : {"C.UTF-8", "C"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(locale) + ": " + c.what);
      const std::string dir = tree.Dir("run" + std::to_string(n++));
      tooltest::WriteFile(dir + "/" + c.input, c.text);
      std::map<std::string, std::string> expected = Files(dir);
      ToolRun run = RunTool(c.program, c.args, {"HOME=" + tree.Root(), "PATH=/usr/bin:/bin",
                                                std::string("LC_ALL=") + locale}, dir);
      EXPECT_EQ(run.exit_code, 0) << run.err;
      const std::map<std::string, std::string> found = Files(dir);
      EXPECT_TRUE(found.contains(c.written)) << run.err;
      if (!found.contains(c.written)) continue;
      const std::string& made = found.at(c.written);
      if (c.program == KV_PROGRAM_TOLBUN) {
        EXPECT_EQ(made, c.text);
        // The message names the file as the file system does.
        EXPECT_NE(run.err.find("Tolbun: " + dir + "/" + c.written + " written\n"), std::string::npos) << run.err;
      } else {
        EXPECT_NE(made.find(kTableMark), std::string::npos) << made;
      }
      expected[c.written] = made;
      EXPECT_EQ(found, expected);
    }
  }
}

}  // namespace
