// The console program has no web client: a web document cannot be copied,
// and nothing is ever sent to its server.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/net/sockets.h"
#include "base/sys/proc/sys_socket.h"
#include "base/sys/tests/program_runner.h"

namespace consoletest {
namespace {

TEST(ConsoleWebDocumentTest, CopyOfAWebDocumentFailsWithoutConnecting) {
  TempTree tree;
  Environment env;
  env.Set("HOME", tree.Dir("home"));
  env.Set("KIVRASTO_ROOT", tree.Dir("root"));
  env.Set("CILBASE", tree.Path("cilbase.cil"));
  std::filesystem::create_directories(tree.Path("root/svx"));
  std::filesystem::copy_file(std::string(KV_SOURCE_DIR) + "/svx/kivrasto.svx", tree.Path("root/svx/kivrasto.svx"));

  // A server that would see any connection the program made.
  Socket server;
  ASSERT_EQ(server.Create(), 0);
  ASSERT_EQ(server.Bind("127.0.0.1", 0), 0);
  ASSERT_EQ(server.Listen(4), 0);
  const std::string url = "http://127.0.0.1:" + std::to_string(server.LocalPort()) + "/a.txt";
  const std::string target = tree.Path("a.txt");

  RunResult result = RunProgram(ProgramPath(), {"copy", "document", url, target}, env, tree.Root(), "");
  EXPECT_FALSE(result.timed_out);
  EXPECT_EQ(result.exit_code, 1) << result.out << result.err;
  EXPECT_NE(result.err.find("illegal file name: " + url), std::string::npos) << result.err;
  EXPECT_FALSE(std::filesystem::exists(target));
  EXPECT_EQ(sys_SocketWait(server.handle(), 0), 0) << "the program connected to the server";
}

}  // namespace
}  // namespace consoletest
