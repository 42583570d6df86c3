// scriptcheck run as a process on script files: its messages, its exit
// code, and that the root it is given stays untouched.
#include <string>
#include <vector>

#include "checker/tests/checker_fixture.h"

namespace {

using namespace checkertest;

// StartUp is a predefined function, so a script made of it alone raises no
// "unused" warning of its own.
std::string StartUp(const std::string& body) { return "void StartUp()\n{\n" + body + "}\n"; }

const char* const kDatabaseCalls =
    "  StringList names;\n"
    "  KVProductList products;\n"
    "  KVVersionList versions;\n"
    "  KVPathList paths;\n"
    "  String text;\n"
    "  int n;\n"
    "  KVDatabase.Command(\"help\");\n"
    "  KVDatabase.CheckAll();\n"
    "  KVDatabase.CheckView();\n"
    "  products = KVDatabase.ShowAll();\n"
    "  versions = KVDatabase.ShowView();\n"
    "  versions = KVDatabase.ShowBase();\n"
    "  versions = KVDatabase.ShowOverride();\n"
    "  paths = KVDatabase.ShowAllPaths();\n"
    "  text = KVDatabase.ShowRootpath(\"p\");\n"
    "  KVDatabase.RestoreProduct(\"dir\");\n"
    "  n = KVDatabase.Exists(\"p\");\n"
    "  n = KVDatabase.ExistOnDisk(\"p\", \"1.0\");\n"
    "  n = KVDatabase.IsValidProductName(\"p\");\n"
    "  n = KVDatabase.IsValidVersionName(\"1.0\");\n"
    "  n = KVDatabase.IsValidDocumentName(\"a.txt\");\n"
    "  n = KVDatabase.IsValidBranchName(\"b\");\n"
    "  names = KVDatabase.ShowUniqueRootpath();\n"
    "  KVDatabase.SetCilbase(\"x.cil\");\n"
    "  text = KVDatabase.GetCilbase();\n"
    "  n = n + names.Len() + products.Len() + versions.Len() + paths.Len();\n"
    "  if (text == \"\")\n"
    "  {\n"
    "    n = 1;\n"
    "  }\n";

class ScriptCheckTest : public CheckerTest {
 protected:
  void SetUp() override {
    tree_.Write("work/ok.svx", StartUp(kDatabaseCalls));
    tree_.Write("work/unused.svx", StartUp("  int n;\n"));
    tree_.Write("work/member.svx", StartUp("  KVDatabase.NoSuch();\n"));
    tree_.Write("work/count.svx", StartUp("  KVDatabase.CheckAll(1);\n"));
    // A user script shares the start script's names, so it defines another
    // predefined function.
    tree_.Write("work/user.svx", "void ShutDown()\n{\n  KVDatabase.NoSuch();\n}\n");
  }
};

TEST_F(ScriptCheckTest, MessagesAndExitCodes) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int exit_code;
  };
  const std::vector<Case> cases = {
      {{"-xprogram=ok.svx"}, "", 0},
      {{"ok.svx"}, "", 0},
      {{"-xprog=ok.svx", "-xsemcheck"}, "", 0},
      // Strict checking is on without xsemcheck.
      {{"-xprogram=unused.svx"}, "WARNING: Line 3: Unused identifier: n\n", 0},
      {{"-xprogram=member.svx"}, "Line 3: undeclared classmember: NoSuch\n", 1},
      {{"-xprogram=count.svx"}, "Line 3: wrong number of arguments: KVDatabase.CheckAll\n", 1},
      {{"-xprogram=missing.svx"}, "File not found: missing.svx\n", 1},
      {{"missing.svx"}, "File not found: missing.svx\n", 1},
      // Without a script name the program says how it is called.
      {{}, "usage: scriptcheck <script> [-xuser=<script>] [-xsemcheck]\n", 1},
      {{"-xsemcheck"}, "usage: scriptcheck <script> [-xuser=<script>] [-xsemcheck]\n", 1},
  };
  for (const Case& c : cases) {
    const std::string label = c.args.empty() ? "(no arguments)" : c.args[0];
    RunResult result = Run(c.args);
    EXPECT_EQ(result.err, c.err) << label;
    EXPECT_EQ(result.out, "") << label;
    EXPECT_EQ(result.exit_code, c.exit_code) << label;
  }
}

TEST_F(ScriptCheckTest, UserScriptIsCheckedOnlyAfterAGoodStartScript) {
  // The words that are not options name the start script; the options
  // after it are still recognised.
  RunResult after_good = Run({"ok.svx", "-xuser=user.svx"});
  EXPECT_EQ(after_good.err, "Line 3: undeclared classmember: NoSuch\n");
  EXPECT_EQ(after_good.exit_code, 1);

  RunResult after_bad = Run({"-xprogram=member.svx", "-xuser=user.svx"});
  EXPECT_EQ(after_bad.err, "Line 3: undeclared classmember: NoSuch\n");  // once: user.svx is not read
  EXPECT_EQ(after_bad.exit_code, 1);

  RunResult missing_user = Run({"-xprogram=ok.svx", "-xuser=gone.svx"});
  EXPECT_EQ(missing_user.err, "File not found: gone.svx\n");
  EXPECT_EQ(missing_user.exit_code, 1);
}

TEST_F(ScriptCheckTest, StartScriptIsFoundUnderTheRoot) {
  tree_.Write("root/svx/start.svx", StartUp("  int n;\n"));
  RunResult result = RunProgram(CheckerPath(), {"-xsvx=start.svx"}, env_, tree_.Path("work"), "");
  EXPECT_EQ(result.err, "WARNING: Line 3: Unused identifier: n\n");
  EXPECT_EQ(result.exit_code, 0);
}

// The scripts the programs ship compile and check without an error (their
// warnings are of parameters an example leaves unused).
TEST_F(ScriptCheckTest, TheShippedStartScriptsPass) {
  for (const char* name : {"kivrasto.svx", "sorvelain.svx"}) {
    RunResult result = Run({std::string(KV_SOURCE_DIR) + "/svx/" + name});
    EXPECT_EQ(result.exit_code, 0) << name << "\n" << result.err;
    std::size_t at = 0;
    while (at < result.err.size()) {
      const std::size_t end = result.err.find('\n', at);
      const std::string line = result.err.substr(at, end == std::string::npos ? std::string::npos : end - at);
      EXPECT_EQ(line.rfind("WARNING: ", 0), 0u) << name << ": " << line;
      at = end == std::string::npos ? result.err.size() : end + 1;
    }
  }
}

}  // namespace
