// ReadSiteMatrix, DiffSiteMatrix and ReadMetadata in a console script, on
// matrix files and a document written for the test.
#include <gtest/gtest.h>

#include <string>

#include "base/sys/tests/program_runner.h"

namespace consoletest {
namespace {

const char* const kScript =
    "void Show(String label, StringTree t)\n"
    "{\n"
    "  String s;\n"
    "  String out;\n"
    "  StringList l;\n"
    "  out = label + \":\";\n"
    "  l = t.WriteList();\n"
    "  iterate s in l { out = out + \" [\" + s + \"]\"; }\n"
    "  StdOut(out);\n"
    "}\n"
    "\n"
    "void StartUp()\n"
    "{\n"
    "  StringList unused;\n"
    "  Show(\"read\", ReadSiteMatrix(\"a.mtx\"));\n"
    "  Show(\"missing\", ReadSiteMatrix(\"nosuch.mtx\"));\n"
    "  Show(\"diff\", DiffSiteMatrix(\"A\", \"a.mtx\", \"B\", \"b.mtx\"));\n"
    "  Show(\"same\", DiffSiteMatrix(\"A\", \"a.mtx\", \"A\", \"a.mtx\"));\n"
    "  Show(\"diff missing\", DiffSiteMatrix(\"A\", \"a.mtx\", \"B\", \"nosuch.mtx\"));\n"
    "  Show(\"meta\", ReadMetadata(\"doc.txt\", unused));\n"
    "}\n";

// Folder "one": master with access (a second A block replaces the first),
// a version; "Gone": slave; "Kept": master, versions v1; "Quiet": neither
// master. A version line too short and one with too few items are ignored.
const char* const kFirst =
    "header line\n"
    "F<one\n"
    "A<\n"
    "R:1\n"
    ">\n"
    "A<\n"
    "M:1\n"
    "M:0\n"
    "A:1\n"
    ">\n"
    "V<\n"
    "v|r1|x|y|z|\n"
    "v|r|||\n"
    "v|r9|x\n"
    ">\n"
    "B<\n"
    "B:|b1|1\n"
    ">\n"
    ">\n"
    "F<Gone\n"
    "A<\n"
    "R:1\n"
    ">\n"
    ">\n"
    "F<Kept\n"
    "A<\n"
    "M:1\n"
    "B:1\n"
    ">\n"
    "V<\n"
    "v|v1|a|b|c\n"
    ">\n"
    ">\n"
    "F<Quiet\n"
    "V<\n"
    "v|q1|a|b|c|\n"
    ">\n"
    ">\n";

// "ONE" is "one" (case aside) with the same versions; "Kept" gains v2
// while the first site is master with the B flag; "New" is master with
// access and pending; "NoAccess" is master without access; "Quiet" holds
// another version but neither side is master.
const char* const kSecond =
    "F<ONE\n"
    "A<\n"
    "A:1\n"
    ">\n"
    "V<\n"
    "v|R1|x|y|z|\n"
    ">\n"
    ">\n"
    "F<Kept\n"
    "V<\n"
    "v|v1|a|b|c|\n"
    "v|v2|a|b|c|\n"
    ">\n"
    ">\n"
    "F<New\n"
    "A<\n"
    "M:1\n"
    "A:1\n"
    "P:1\n"
    ">\n"
    ">\n"
    "F<NoAccess\n"
    "A<\n"
    "M:1\n"
    ">\n"
    ">\n"
    "F<Quiet\n"
    "V<\n"
    "v|q2|a|b|c|\n"
    ">\n"
    ">\n";

TEST(SiteMatrixProgramTest, MatricesAndMetadataAsStringTrees) {
  TempTree tree;
  Environment env;
  env.Set("HOME", tree.Dir("home"));
  env.Set("KIVRASTO_ROOT", tree.Dir("root"));
  env.Set("CILBASE", tree.Path("cilbase.cil"));
  tree.Write("a.mtx", kFirst);
  tree.Write("b.mtx", kSecond);
  tree.Write("doc.txt", "%(title) = The title\ntext\n%(AUTHOR)= ann\n");
  std::string path = tree.Write("t.svx", kScript);
  RunResult result = RunProgram(ProgramPath(), {"-xprogram=" + path}, env, tree.Root(), "", "/dev/null");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "read: [/one/Master/1] [/one/Access/1] [/Gone/Slave/1] [/Kept/Master/1]\n"
            "missing:\n"
            "diff: [/FolderList/New/Status/NEW] [/FolderList/New/Access/1] [/FolderList/New/Pending/1]"
            " [/FolderList/Gone/Status/DELETED] [/FolderList/Gone/Access/1]"
            " [/FolderList/Kept/Status/CHANGED] [/FolderList/Kept/Access/1] [/FolderList/Kept/VersionDiff/1]\n"
            "same:\n"
            "diff missing:\n"
            "meta: [/TITLE/The title] [/AUTHOR/ann]\n");
  EXPECT_EQ(result.exit_code, 0);
}

}  // namespace
}  // namespace consoletest
