// KVServer in a console script against kvfakeserver as a process: a folder
// replicated from a site is imported, introduced here and its attribute
// files requested; a multisite text with a blank inside a word is refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/db/cil_files.h"
#include "base/sys/tests/program_runner.h"
#include "objects/tests/fake_server.h"

namespace consoletest {
namespace {

// Both arguments are pasted as they are into quoted script literals, so neither may contain a
// quote. Each try prints one of two words: the output shows which way a call went, and a caught
// failure still lets the script go on to Kill.
std::string Script(const std::string& address, const std::string& dir) {
  return "void StartUp()\n"
         "{\n"
         "  KVServer server(\"" + address + "\");\n"
         "  StdOut(\"connect \" + Str(server.Connect()));\n"
         "  StdOut(\"login \" + Str(server.Login()));\n"
         "  try { server.ReplicateFolder(\"S\", \"demo\", \"" + dir + "\"); StdOut(\"replicated\"); }\n"
         "  catch StdOut(\"replicate failed\");\n"
         "  try { server.PurgeVersion(\"a b\", \"x\"); StdOut(\"purged\"); } catch StdOut(\"purge refused\");\n"
         "  server.Kill();\n"
         "}\n";
}

TEST(ServerProgramTest, ReplicateFolderImportsIntroducesAndRequestsAttributeFiles) {
  TempTree tree;
  // The version holds one .oaf and one .txt document because the log checks need the contrast: a
  // request must name g.oaf, and a.txt must not appear at all.
  tree.Write("site/demo/rdemo/cil.cil", cil_FormatHeader() + "\r\n+r--1.0\r\n$g.oaf;1--3\r\n$a.txt;1--4\r\n");
  fakeserver::FakeServer fake("", {"--exec-root", tree.Root(), "--site-dir", tree.Path("site")});
  ASSERT_GT(fake.port(), 0);
  Environment env;
  env.Set("HOME", tree.Dir("home"));
  env.Set("KIVRASTO_ROOT", tree.Dir("root"));
  env.Set("CILBASE", tree.Path("cilbase.cil"));
  std::string path = tree.Write("t.svx", Script(fake.address(), tree.Path("local")));
  RunResult result = RunProgram(ProgramPath(), {"-xprogram=" + path}, env, tree.Root(), "", "/dev/null");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.out,
            "connect 1\nlogin 1\nreplicated\npurge refused\n");
  EXPECT_NE(result.err.find("a b"), std::string::npos) << result.err;
  // The log is read only after the fake has ended, so the checks for absent text cover the whole
  // run.
  ASSERT_TRUE(fake.Exited(10));
  std::vector<std::string> log = fake.Log();
  std::string joined;
  for (const std::string& line : log) joined += line + "\n";
  EXPECT_NE(joined.find("3\tImport\tS\tdemo\t" + tree.Path("local")), std::string::npos) << joined;
  EXPECT_NE(joined.find("6\tCGetKVDocVers\tdemo\t1\t"), std::string::npos) << joined;
  EXPECT_NE(joined.find("g.oaf"), std::string::npos) << joined;
  EXPECT_EQ(joined.find("a.txt"), std::string::npos) << joined;
  EXPECT_EQ(joined.find("purge"), std::string::npos) << joined;
  // The test names this product base but never writes it, so finding "demo" there shows that the
  // script's replication introduced the folder.
  EXPECT_NE(tree.Read("cilbase.cil").find("demo"), std::string::npos);
}

}  // namespace
}  // namespace consoletest
