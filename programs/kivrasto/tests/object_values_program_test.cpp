// The object model's script values in the console program: database
// listings as KV values, null values, the copy rules, the console's SV
// provider, query conditions and list operations on document versions.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/sys/tests/program_runner.h"

namespace consoletest {
namespace {

// Builds the script's text with the store folder pasted as is into the two create product
// commands, so the path must hold nothing that would end the script's string literal. Each call
// meant to fail sits in its own try, whose catch prints a line. A failure therefore becomes output
// to compare, and the checks after it still run.
std::string Script(const std::string& store) {
  return "void Say(String text)\n"
         "{\n"
         "  StdOut(text);\n"
         "}\n"
         "\n"
         "void StartUp()\n"
         "{\n"
         "  KVProductList products;\n"
         "  KVProduct product;\n"
         "  KVProduct empty;\n"
         "  KVServer server(\"host\");\n"
         "  KVServer server2(\"host\");\n"
         "  KVAttribute attr();\n"
         "  KVAttribute attr2();\n"
         "  KVPath path;\n"
         "  KVPath copied;\n"
         "  KVQuery query;\n"
         "  SVProduct sv;\n"
         "  KVDocVersList first;\n"
         "  KVDocVersList second;\n"
         "  KVDocVersList both;\n"
         "  KVDocVers dv;\n"
         "  String long;\n"
         "  String r;\n"
         "  int i;\n"
         "  KVDatabase.Command(\"create product p " + store + "/p\");\n"
         "  KVDatabase.Command(\"create product q " + store + "/q\");\n"
         "  products = KVDatabase.ShowAll();\n"
         "  iterate product in products\n"
         "  {\n"
         "    Say(\"product \" + product.GetProductName());\n"
         "  }\n"
         "  Say(\"null \" + Str(empty.IsNull()));\n"
         "  try { r = empty.GetProductName(); Say(\"null call ran\"); } catch Say(\"null call failed\");\n"
         "  try { r = empty.ShowCil(); Say(\"null call ran\"); } catch Say(\"null call failed\");\n"
         "  server2 = server;\n"
         "  Say(\"server copy \" + Str(server2.IsNull()) + \" original \" + Str(server.IsNull()));\n"
         "  attr2 = attr;\n"
         "  Say(\"attribute copy \" + Str(attr2.IsNull()));\n"
         "  i = 0;\n"
         "  long = \"\";\n"
         "  loop\n"
         "  {\n"
         "    if (i == 100) break;\n"
         "    long = long + \"0123456789\";\n"
         "    i = i + 1;\n"
         "  }\n"
         "  path.Constructor(\"name\", long);\n"
         "  copied = path;\n"
         "  path.SetNull();\n"
         "  if (copied.GetPathValue() == long) Say(\"path copy \" + Str(StrLen(copied.GetPathValue())));\n"
         "  try { sv.Constructor(\"p\", \"1\", \"x\"); Say(\"sv constructed\"); } catch Say(\"sv constructor failed\");\n"
         "  try { r = sv.GetProductName(); Say(\"sv member ran\"); } catch Say(\"sv member failed\");\n"
         "  query.Constructor();\n"
         "  try { query.AddGlobalAttrCondition(\"\", \"a\", \"*\"); Say(\"added\"); } catch Say(\"empty document failed\");\n"
         "  try { query.AddGlobalAttrCondition(\"d\", \"a\", \"*\"); Say(\"added\"); } catch Say(\"failed\");\n"
         "  dv.Constructor(\"p\", \"a.txt\", \"1\");\n"
         "  first.InsLast(dv);\n"
         "  dv.Constructor(\"q\", \"a.txt\", \"1\");\n"
         "  second.InsLast(dv);\n"
         "  both = first.Or(second);\n"
         "  Say(\"or \" + Str(both.Len()));\n"
         "  both = first.Or(first);\n"
         "  Say(\"or itself \" + Str(both.Len()));\n"
         "}\n";
}

// Runs the script in one console process and compares its whole output, so an extra, lost or
// reordered line fails the test.
TEST(ObjectValuesProgramTest, KvAndSvValuesInAConsoleScript) {
  TempTree tree;
  Environment env;
  env.Set("HOME", tree.Dir("home"));
  env.Set("KIVRASTO_ROOT", tree.Dir("root"));
  // The product list lies in the fresh tree too: show all must find p and q alone, since each
  // further product would add a line to the expected output.
  env.Set("CILBASE", tree.Path("cilbase.cil"));
  // These two folders match the paths that Script puts together from the same store folder, and
  // they are there before the run.
  tree.Dir("store/p");
  tree.Dir("store/q");
  std::string path = tree.Write("t.svx", Script(tree.Path("store")));
  RunResult result = RunProgram(ProgramPath(), {"-xprogram=" + path}, env, tree.Root(), "", "/dev/null");
  EXPECT_FALSE(result.timed_out);
  // The caught failures must be silent as well: a message from any of them on the error stream
  // would fail this.
  EXPECT_EQ(result.err, "");
  // The loop adds ten characters 100 times, hence 1000, and the copied path still has them after
  // its source is set null. A copied server is null while its source is not. The two document
  // versions differ only in product, so Or keeps both and gives 2; a list joined with itself gives
  // 1, as the equal entry is not repeated.
  EXPECT_EQ(result.out,
            "product p\n"
            "product q\n"
            "null 1\n"
            "null call failed\n"
            "null call failed\n"
            "server copy 1 original 0\n"
            "attribute copy 1\n"
            "path copy 1000\n"
            "sv constructed\n"
            "sv member failed\n"
            "empty document failed\n"
            "added\n"
            "or 2\n"
            "or itself 1\n");
  // Four calls in the script fail, but each is caught, so the process still ends with 0.
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
}  // namespace consoletest
