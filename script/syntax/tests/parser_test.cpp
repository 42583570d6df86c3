// The parser and compile driver on the scripts of tests/svx: each NAME.svx
// is compiled, and what the compile printed on standard error, followed by
// the syntax tree when one came out, must equal NAME.expected.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "script/syntax/compile_script.h"
#include "script/lexing/script_source.h"

namespace {

namespace fs = std::filesystem;

// Binary mode keeps line endings as they are in the file, so the golden comparison is byte for
// byte. A file that can't be opened reads as an empty text, which then differs from what a script
// printed.
std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Stands in for the application during a compile. Progress texts are joined with "|" after each
// one, so a test can check their number and order in one string, and setting declare_answer to 0
// makes the declaration step refuse the program.
struct RecordingHost : ScriptCompileHost {
  void ShowProgress(std::string_view text) override { progress += std::string(text) + "|"; }
  int DeclareProgram(ProgramNode&) override { return declare_answer; }
  std::string progress;
  int declare_answer = 1;
};

// Capturing ends before Dump appends to the same string, so messages come first and the tree after
// them. A script that fails to compile leaves its messages alone, which lets golden files cover
// errors too.
std::string CompileAndShow(const std::string& path) {
  RecordingHost host;
  testing::internal::CaptureStderr();
  std::unique_ptr<ProgramNode> program = CompileScript(host, path);
  std::string out = testing::internal::GetCapturedStderr();
  if (program != nullptr) program->Dump(out, 0);
  return out;
}

// Adding a golden case takes no change here: a new .svx file in the folder is picked up by its
// extension, and its expected text is looked up under the same stem.
TEST(ScriptParser, GoldenScripts) {
  fs::path folder = fs::path(KV_SOURCE_DIR) / "script/running/tests/svx";
  int count = 0;
  for (const auto& entry : fs::directory_iterator(folder)) {
    if (entry.path().extension() != ".svx") continue;
    fs::path expected_path = entry.path();
    expected_path.replace_extension(".expected");
    std::string actual = CompileAndShow(entry.path().string());
    // With the variable set, the expected file is rewritten from the current output before the
    // comparison. The temporary stream is closed at the end of the statement, so ReadAll below
    // reads the complete new text.
    if (std::getenv("KV_UPDATE_GOLDEN") != nullptr) {
      std::ofstream(expected_path, std::ios::binary) << actual;
    }
    EXPECT_EQ(actual, ReadAll(expected_path)) << entry.path().filename();
    ++count;
  }
  // Guards against a folder that has lost its scripts, where the loop would compare nothing and
  // the test would pass.
  EXPECT_GE(count, 10);
}

TEST(ScriptParser, FileDeclarationIsAConstructorCall) {
  RecordingHost host;
  TextLineSource source("void F(String path)\n{\n  File f(path);\n  File g;\n}\n");
  std::unique_ptr<ProgramNode> program = CompileScriptLines(host, source);
  ASSERT_NE(program, nullptr);
  std::string dump;
  program->Dump(dump, 0);
  EXPECT_EQ(dump,
            "Program\n"
            "  1: Function void F(String path)\n"
            "    3: Variable File f init f.Constructor(path)\n"
            "    4: Variable File g init g\n");
  // The casts are unchecked and rest on the script above: its one declaration is a function, whose
  // first statement is the variable f.
  auto& function = static_cast<FunctionNode&>(*program->declarations[0]);
  auto& variable = static_cast<VariableNode&>(*function.body[0]);
  EXPECT_TRUE(variable.HasConstructorCall());
  EXPECT_EQ(variable.type->TypeCode(), TC_FILE);
  EXPECT_EQ(host.progress, "Compiling...|...Ready|");
}

TEST(ScriptParser, DriverOrdersThePasses) {
  // CheckProgram copies fail_check into errors, so an error shows up only if the driver runs the
  // check first and asks for the result afterwards.
  struct CheckingHost : RecordingHost {
    int CheckingEnabled() const override { return 1; }
    void CheckProgram(ProgramNode&) override { errors = fail_check; }
    int CheckErrorsFound() const override { return errors; }
    int errors = 0;
    int fail_check = 0;
  };
  const char* script = "void F() {}\n";
  {
    CheckingHost host;
    TextLineSource source(script);
    EXPECT_NE(CompileScriptLines(host, source), nullptr);
    // The second pair of texts belongs to the semantic check, which comes after parsing has
    // reported its own end.
    EXPECT_EQ(host.progress, "Compiling...|...Ready|Semantic check...|...Ready|");
  }
  {
    CheckingHost host;
    // The script itself parses, so the null result comes from the check's error alone.
    host.fail_check = 1;
    TextLineSource source(script);
    EXPECT_EQ(CompileScriptLines(host, source), nullptr);
  }
  {
    RecordingHost host;
    // Checking is not switched on for this host, so the refused declaration is what turns the
    // result into null.
    host.declare_answer = 0;
    TextLineSource source(script);
    EXPECT_EQ(CompileScriptLines(host, source), nullptr);
  }
  RecordingHost host;
  EXPECT_EQ(CompileScript(host, ""), nullptr);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CompileScript(host, "/nonexistent/dir/none.svx"), nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "File not found: /nonexistent/dir/none.svx\n");
}

// In F both branches of the "if" leave the function, by return or by throw, so that statement
// alone settles the answer 1. In G the "if" has no "else" and control can run past it, which gives
// 0.
TEST(ScriptParser, StructuralAnswers) {
  RecordingHost host;
  TextLineSource source(
      "int F()\n{\n  if (a) { return 1; } else { throw; }\n  loop { break; }\n}\n"
      "void G()\n{\n  if (a) return;\n}\n");
  std::unique_ptr<ProgramNode> program = CompileScriptLines(host, source);
  ASSERT_NE(program, nullptr);
  auto& f = static_cast<FunctionNode&>(*program->declarations[0]);
  auto& g = static_cast<FunctionNode&>(*program->declarations[1]);
  EXPECT_EQ(nodelist_ReturnsOnAllPaths(f.body), 1);
  EXPECT_EQ(nodelist_ReturnsOnAllPaths(g.body), 0);
  EXPECT_EQ(f.body[1]->ExitsLoop(), 0);  // a loop absorbs its break
  // Return and throw leave an enclosing loop just as break does, so an "if" with one of them in
  // each branch counts as an exit.
  EXPECT_EQ(f.body[0]->ExitsLoop(), 1);
}

}  // namespace

namespace {

TEST(ScriptParser, DeepNestingFailsInsteadOfExhaustingTheStack) {
  std::string deep = "void F()\n{\n";
  for (int i = 0; i < 5000; ++i) deep += "loop ";
  deep += "break;\n}\n";
  RecordingHost host;
  TextLineSource source(deep);
  testing::internal::CaptureStderr();
  EXPECT_EQ(CompileScriptLines(host, source), nullptr);
  std::string printed = testing::internal::GetCapturedStderr();
  EXPECT_NE(printed.find("Line 3: statements and classes nested too deeply (at most 256 levels)"),
            std::string::npos)
      << printed;

  // The counterpart below the limit: 100 levels must still compile. It also shows that a break
  // outside a loop does not fail this compile.
  std::string fine = "void F()\n{\n";
  for (int i = 0; i < 100; ++i) fine += "if (a) ";
  fine += "break;\n}\n";
  TextLineSource fine_source(fine);
  EXPECT_NE(CompileScriptLines(host, fine_source), nullptr);
}

// An expression past the expression parser's limits is reported as such,
// not as a missing expression; a long line is shown cut around the place
// the message points at, not whole.
TEST(ScriptParser, LimitsAreNamedAndLongLinesCut) {
  struct Case {
    std::string what;
    std::string body;
    std::string message;
  };
  // 300 levels of parentheses pass the limit of 200, and the 5000 additions below pass the limit
  // of 4096 operators, so each text breaks one limit by itself.
  const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
  std::string many = "1";
  for (int i = 0; i < 5000; ++i) many += "+1";
  const std::string long_tail(200000, 'x');
  // Messages are searched for as substrings, so the first case spells out the limits and later
  // ones need just the beginning. The last case checks the line number and the output size, not
  // the wording.
  const Case cases[] = {
      {"nested parentheses in an assignment", "  a = " + deep + ";\n",
       "Line 3: expression too deep or too long (at most 200 levels of nesting and 4096 operators)"},
      {"nested parentheses as a statement", "  F" + deep + ";\n",
       "Line 3: expression too deep or too long"},
      {"too many operators", "  a = " + many + ";\n", "Line 3: expression too deep or too long"},
      {"a long line with a mistake at its end", "  a = 1; " + long_tail + " b c;\n", "Line 3: "},
  };
  for (const Case& c : cases) {
    RecordingHost host;
    TextLineSource source("void F()\n{\n" + c.body + "}\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(CompileScriptLines(host, source), nullptr) << c.what;
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find(c.message), std::string::npos) << c.what << ": " << printed.substr(0, 2000);
    // The operator case has a line of over 10,000 characters and the last one over 200,000, so an
    // uncut echo would go far past this bound.
    EXPECT_LT(printed.size(), 1000u) << c.what << ": the message echoes the line whole";
  }
}

}  // namespace
