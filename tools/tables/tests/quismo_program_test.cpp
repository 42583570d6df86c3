// The program quismo run as a process: its tables are the build driver's
// bytes, its command line and its failures.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "base/sys/tests/tool_run.h"

namespace {

using tooltest::RunTool;
using tooltest::TempTree;
using tooltest::ToolRun;

const std::string kBanner = "Quismo R3B - parser-table generator\n";

std::vector<std::string> Environment(const TempTree& tree) {
  return {"HOME=" + tree.Root(), "PATH=/usr/bin:/bin"};
}

ToolRun Quismo(const TempTree& tree, const std::vector<std::string>& args) {
  return RunTool(KV_QUISMO, args, Environment(tree), tree.Root());
}

// A grammar of one state whose table is named `table`.
std::string OneStateGrammar(const std::string& table) {
  return "TABBEGIN " + table + "\nSTATE start 0\nTRANS EOS PARSEEXIT 1 0\nTABEND\n";
}

// Runs that make a table: each writes `output` holding the table `table`.
struct MadeCase {
  std::vector<std::string> args;
  std::string output, table;
};
void ExpectMade(const TempTree& tree, const std::vector<MadeCase>& made) {
  for (const auto& c : made) {
    ToolRun run = Quismo(tree, c.args);
    ASSERT_EQ(run.exit_code, 0) << "[" << c.args[0] << "]: " << run.err;
    EXPECT_EQ(run.err, kBanner);
    EXPECT_NE(tree.Read(c.output).find("static parsstate_t _far " + c.table + "[] = {"), std::string::npos)
        << c.args[0] << ": " << tree.Read(c.output);
  }
}

// Runs that are refused with exit code 1 and the message after the banner.
struct RefusedCase {
  std::vector<std::string> args;
  std::string message;
};
void ExpectRefused(const TempTree& tree, const std::vector<RefusedCase>& refused) {
  for (const auto& c : refused) {
    ToolRun run = Quismo(tree, c.args);
    EXPECT_EQ(run.exit_code, 1) << "[" << c.args.back() << "]";
    EXPECT_EQ(run.err, kBanner + c.message + "\n");
  }
}

TEST(QuismoProgram, EveryGrammarGivesTheBuildDriversBytes) {
  TempTree tree;
  int grammars = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::string(KV_SOURCE_DIR) + "/grammars")) {
    if (entry.path().extension() != ".grm") continue;
    ++grammars;
    std::string grammar = entry.path().string();
    std::string stem = entry.path().stem().string();
    ToolRun run = Quismo(tree, {grammar, "-output=" + stem + ".cc"});
    EXPECT_EQ(run.exit_code, 0) << grammar << "\n" << run.err;
    EXPECT_EQ(run.err, kBanner) << grammar;
    ToolRun driver = RunTool(KV_QUISMO_GEN, {grammar, tree.Path(stem + ".gen")}, Environment(tree), tree.Root());
    ASSERT_EQ(driver.exit_code, 0) << grammar;
    std::string table = tree.Read(stem + ".cc");
    EXPECT_FALSE(table.empty()) << grammar;
    EXPECT_EQ(table, tree.Read(stem + ".gen")) << grammar;
  }
  EXPECT_GE(grammars, 8);
}

TEST(QuismoProgram, WithoutOutputTheTableIsNamedAfterTheGrammarHere) {
  TempTree tree;
  tree.Dir("work");
  std::string grammar = tree.Write("src/settings.grm", tooltest::ReadFile(std::string(KV_SOURCE_DIR) + "/grammars/settings.grm"));
  ToolRun run = RunTool(KV_QUISMO, {grammar, "-type=cxx"}, Environment(tree), tree.Path("work"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_TRUE(std::filesystem::exists(tree.Path("work/settings.cc")));
  EXPECT_FALSE(std::filesystem::exists(tree.Path("src/settings.cc")));

  // An output name without an extension takes the grammar's; one that then
  // names the grammar itself is refused before anything is written.
  run = RunTool(KV_QUISMO, {grammar, "-out=other"}, Environment(tree), tree.Path("work"));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(tree.Read("work/other.grm"), tree.Read("work/settings.cc"));
  std::string before = tree.Read("src/settings.grm");
  run = RunTool(KV_QUISMO, {grammar, "-out=" + tree.Path("src/settings")}, Environment(tree), tree.Path("work"));
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, kBanner + "Error: input and outputfile are identical\n");
  EXPECT_EQ(tree.Read("src/settings.grm"), before);
}

// A write-protected table file, named or under its default name, is
// refused naming it and kept byte for byte: by root, which the kernel would
// let write, and by its owner.
TEST(QuismoProgram, AWriteProtectedTableFileIsKept) {
  TempTree tree;
  ASSERT_EQ(::chmod(tree.Root().c_str(), 0755), 0);
  const std::string grammar = tooltest::ReadFile(std::string(KV_SOURCE_DIR) + "/grammars/settings.grm");
  int n = 0;
  for (const std::string output : {"", "-output=named.cc"}) {
    for (const bool as_nobody : {false, true}) {
      const std::string dir = tree.Dir("case" + std::to_string(n++));
      SCOPED_TRACE(dir);
      tree.Write(dir.substr(tree.Root().size() + 1) + "/settings.grm", grammar);
      const std::string kept = dir + (output.empty() ? "/settings.cc" : "/named.cc");
      tooltest::WriteFile(kept, "KEPT\n");
      ASSERT_EQ(::chmod(kept.c_str(), 0444), 0);
      std::vector<std::string> args = {"settings.grm"};
      if (!output.empty()) args.push_back(output);
      if (as_nobody) {
        for (const std::string& name : {dir, dir + "/settings.grm", kept}) ASSERT_EQ(::chown(name.c_str(), 65534, 65534), 0);
        args.insert(args.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", KV_QUISMO});
      }
      ToolRun run = RunTool(as_nobody ? "/usr/bin/setpriv" : KV_QUISMO, args, Environment(tree), dir);
      EXPECT_EQ(run.exit_code, 1);
      EXPECT_EQ(run.err, kBanner + "Cannot write the tables to " + kept + ": the file is write-protected\n");
      EXPECT_EQ(tooltest::ReadFile(kept), "KEPT\n");
      EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 2);
    }
  }
}

TEST(QuismoProgram, CommandLineFailures) {
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{}, "Supply filename\n"},
      {{"-verbose=fe"}, "Supply filename\n"},
      {{"a.grm", "b.grm"}, "More than one input file.\n"},
      {{"a.grm", "-output:a.cc"}, "'=' expected\na.grm -output??:a.cc\n"},
      {{"a.grm", "-type=c"}, "Invalid option\na.grm -type=??c\n"},
      {{"-output="}, "Invalid file specification\n-output= ??\n"},
  };
  TempTree tree;
  for (const auto& c : cases) {
    ToolRun run = Quismo(tree, c.args);
    EXPECT_EQ(run.exit_code, 1) << c.err;
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(run.out, "");
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tree.Root()), {}), 0);
}

TEST(QuismoProgram, ABrokenGrammarWritesNothing) {
  TempTree tree;
  tree.Write("bad.grm", "TABBEGIN t\nSTATE A 20\nTRANS EOS nowhere 0 0\n");
  tree.Write("none.grm", "STATE A 20\nTRANS EOS PARSEEXIT 0 0\n");
  // Sound as far as it goes, but cut before its TABEND.
  tree.Write("cut.grm", "TABBEGIN t\nSTATE A 20\nTRANS EOS PARSEEXIT 0 0\n");
  tree.Dir("dir.grm");
  tree.Write("binary.grm", std::string("TABBEGIN t\n\x01\x07\x7f" "x\n"));
  const std::string rule(39, '=');
  ToolRun run = Quismo(tree, {"bad.grm", "-verbose=e"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, rule + "\n \nNOWHERE\n \nE - Referenced nextstate is missing\n \n" + rule + "\n \n");
  run = Quismo(tree, {"none.grm"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, kBanner + rule + "\n \nE - TABBEGIN is missing\n \n" + rule + "\n \n");
  run = Quismo(tree, {"cut.grm"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, kBanner + rule + "\n \nE - TABEND is missing\n \n" + rule + "\n \n");
  run = Quismo(tree, {"dir.grm"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_EQ(run.err, kBanner + "Open file: " + tree.Path("dir.grm") + ": Is a directory\n");
  // The line is quoted with its control bytes shown, not sent.
  run = Quismo(tree, {"binary.grm"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_NE(run.err.find("E - Illegal command"), std::string::npos) << run.err;
  EXPECT_EQ(run.err.find_first_of("\x01\x07\x1b\x7f"), std::string::npos) << run.err;
  run = Quismo(tree, {"missing.grm"});
  EXPECT_EQ(run.exit_code, 1);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(tree.Root())) {
    left.push_back(entry.path().filename().string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"bad.grm", "binary.grm", "cut.grm", "dir.grm", "none.grm"}));
}

// A grammar named with a trailing dot is the file of exactly that name:
// beside "g" the typed "g." gives its own table, and a "q." that is not
// there is refused naming it rather than read as the "q" beside it. An
// output named with a trailing dot (on it or on a folder) is refused before
// anything is written, and one without an extension for a grammar without
// one names no file with a dot: "out" is written, and "bare" for the
// grammar "bare" is the grammar itself.
TEST(QuismoProgram, ANameTypedWithATrailingDotIsThatFileOrRefused) {
  TempTree tree;
  const auto grammar = OneStateGrammar;
  for (const char* name : {"g", "q", "bare"}) tree.Write(name, grammar(name));
  tree.Write("g.", grammar("dotted"));
  tree.Write("keep", "kept\n");
  tree.Dir("sub");
  ExpectMade(tree, {
                       {{"g."}, "g.cc", "dotted"},
                       {{"g"}, "g.cc", "g"},
                       {{"g.", "-output=out"}, "out", "dotted"},
                   });
  ExpectRefused(tree, {
                          {{"q."}, "Open file: " + tree.Path("q.") + ": No such file or directory"},
                          {{"g", "-output=keep."}, "Error: output file name ends in a dot: keep."},
                          {{"g", "-output=sub./keep"}, "Error: output file name has a folder ending in a dot: sub./keep"},
                          {{"bare", "-output=bare"}, "Error: input and outputfile are identical"},
                      });
  EXPECT_EQ(tree.Read("keep"), "kept\n");
  EXPECT_EQ(tree.Read("bare"), grammar("bare"));
  EXPECT_EQ(tree.Read("g."), grammar("dotted"));
  for (const char* absent : {"keep.", "q.cc", "sub/keep", "out.", "bare.cc"})
    EXPECT_FALSE(std::filesystem::exists(tree.Path(absent))) << absent;
}

// An output named in another case than the user's file there (OWN.TXT
// beside own.txt) writes that file, named with the backup that keeps its
// old text byte for byte.
TEST(QuismoProgram, AnOutputInAnotherCaseKeepsTheOldTextNamed) {
  TempTree tree;
  tree.Write("g", OneStateGrammar("g"));
  tree.Write("own.txt", "MINE of the user\n");
  ToolRun run = Quismo(tree, {"g", "-output=OWN.TXT"});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.err, kBanner + "quismo: " + tree.Path("OWN.TXT") + " is the file " + tree.Path("own.txt") +
                         ", in another case: its old text kept as " + tree.Path("own.BAK") + "\n");
  EXPECT_EQ(tree.Read("own.BAK"), "MINE of the user\n");
  EXPECT_NE(tree.Read("own.txt").find("static parsstate_t _far g[] = {"), std::string::npos);
}

// A file name is one argument, blanks and all: a grammar and an output
// whose names hold blanks are those files; a grammar typed with a blank at
// its end, or of dots alone, is the file of exactly that name (beside "g",
// "g " compiles its own text) or is refused naming it; an output named with
// a blank at its end is refused before anything is written.
// A missing grammar whose name's escape holds a zero byte (Ѐ U+0400, 一
// U+4E00, the low half of 😀) is named whole in the message.
TEST(QuismoProgram, AMissingGrammarIsNamedWholeWhateverItsCharacters) {
  TempTree tree;
  std::vector<std::string> env = Environment(tree);
  env.push_back("LC_ALL=C.UTF-8");
  for (const std::string name : {"\u0400d.grm", "\u4E00.grm", "\U0001F600.grm"}) {
    ToolRun run = RunTool(KV_QUISMO, {name}, env, tree.Root());
    EXPECT_EQ(run.exit_code, 1) << name;
    EXPECT_EQ(run.err, kBanner + "Open file: " + tree.Path(name) + ": No such file or directory\n");
  }
}

TEST(QuismoProgram, AFileNameIsOneArgument) {
  TempTree tree;
  const auto grammar = OneStateGrammar;
  tree.Write("g", grammar("plain"));
  tree.Write("g h.grm", grammar("spaced"));
  tree.Write("g ", grammar("blank"));
  tree.Write("...", grammar("dots"));
  ExpectMade(tree, {
                       {{"g h.grm", "-output=t u.cc"}, "t u.cc", "spaced"},
                       {{"g ", "-output=", "b (1).cc"}, "b (1).cc", "blank"},
                       {{"...", "-output=d.cc"}, "d.cc", "dots"},
                   });
  ExpectRefused(tree, {
                          {{"q "}, "Open file: " + tree.Path("q ") + ": No such file or directory"},
                          {{"...."}, "Open file: " + tree.Path("....") + ": No such file or directory"},
                          {{"g", "-output=o "}, "Error: output file name ends in a blank: o "},
                      });
  for (const char* absent : {"g.cc", "q.cc", "o", "o ", "t.cc", "b.cc", "..cc"})
    EXPECT_FALSE(std::filesystem::exists(tree.Path(absent))) << absent;
}

}  // namespace
