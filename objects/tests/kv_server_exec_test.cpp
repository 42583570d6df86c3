// Command lines routed to kvfakeserver started with --exec-root: the line
// runs through the command engine on a real store in the server process,
// and the engine's failure comes back as the server's error text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/db/tests/db_fixture.h"
#include "base/net/sockets.h"
#include "objects/model/command_routing.h"
#include "objects/server/kv_server.h"
#include "objects/tests/fake_server.h"

namespace {

using fakeserver::FakeServer;
using Lines = std::vector<std::string>;

// The network state and the command server address are process-wide. Both are undone after each
// test, or a later one would route its lines to a server that is gone.
class ExecServerTest : public ::testing::Test {
 protected:
  void TearDown() override {
    net_ResetForTests();
    SetCommandServerAddress("");
  }
};

// Compares whole log lines, so number, request name and text must all match.
bool LogHas(const Lines& log, const std::string& line) {
  for (const std::string& entry : log)
    if (entry == line) return true;
  return false;
}

TEST_F(ExecServerTest, RoutedLinesChangeTheServersStoreAndFailuresCarryItsText) {
  dbtest::DbTree db;
  db.Base({});
  FakeServer fake("", {"--exec-root", db.Root()});
  ASSERT_GT(fake.port(), 0);
  SetCommandServerAddress(fake.address());
  // The product argument "p" is what makes the line go to the server; the product that the engine
  // works on is named in the line itself.
  ASSERT_EQ(RouteCommand("p", "create product p " + db.Root()), 0);
  ASSERT_EQ(RouteCommand("p", "update product p"), 0);
  ASSERT_EQ(RouteCommand("p", "release product p w r2"), 0);
  // The server is another process, so its work is checked through the file it wrote.
  EXPECT_NE(dbtest::ReadRaw(db.Path("rp/cil.cil")).find("r2"), std::string::npos);

  dbtest::Reports reports;
  EXPECT_EQ(RouteCommand("p", "release product nosuch w r3"), -1);
  // Two reports arrive in order: the engine's text sent back by the server, then the client's own
  // line naming the command and the address.
  ASSERT_EQ(reports.texts.size(), 2u);
  EXPECT_NE(reports.texts[0].find("nosuch"), std::string::npos) << reports.All();
  EXPECT_EQ(reports.texts[1], "release product nosuch w r3: command was not successful : " + fake.address());
  EXPECT_EQ(reports.levels, (std::vector<int>{8, 8}));

  auto client = ServerClient::Create(fake.address());
  ASSERT_EQ(client->Connect(), 0);
  ASSERT_EQ(client->Login("x"), 0);
  // The server has to exit before its log is read, so that the log is complete.
  client->Kill();
  ASSERT_TRUE(fake.Exited(10));
  EXPECT_TRUE(LogHas(fake.Log(), "20\tLocalKVCommand\trelease product p w r2"));
}

TEST_F(ExecServerTest, ARuleNamingTheRequestComesBeforeTheEngine) {
  dbtest::DbTree db;
  db.Base({});
  // The rule reads as number 7 and text "refused here". It answers first, so the engine never runs
  // and no product file appears.
  FakeServer fake("LocalKVCommand error 7 refused here\n", {"--exec-root", db.Root()});
  ASSERT_GT(fake.port(), 0);
  SetCommandServerAddress(fake.address());
  dbtest::Reports reports;
  EXPECT_EQ(RouteCommand("p", "create product p " + db.Root()), -1);
  EXPECT_EQ(reports.texts.front(), "refused here");
  EXPECT_FALSE(std::filesystem::exists(db.Path("rp/cil.cil")));
}

TEST_F(ExecServerTest, ImportAndGetFileCopyFromTheSiteDirectory) {
  dbtest::DbTree db;
  db.Base({});
  dbtest::WriteRaw(db.Path("site/demo/cil.cil"), "structure");
  dbtest::WriteRaw(db.Path("site/127_0_0_1.mtx"), "matrix");
  FakeServer fake("", {"--exec-root", db.Root(), "--site-dir", db.Path("site")});
  ASSERT_GT(fake.port(), 0);
  auto client = ServerClient::Create(fake.address());
  ASSERT_EQ(client->Connect(), 0);
  ASSERT_EQ(client->Login("x"), 0);
  dbtest::Reports reports;
  // The contents of site/demo land directly in local/demo, without another demo folder below it.
  EXPECT_EQ(client->Import("S", "demo", db.Path("local/demo")), 0);
  EXPECT_EQ(dbtest::ReadRaw(db.Path("local/demo/cil.cil")), "structure");
  EXPECT_EQ(client->GetFile("S", "127_0_0_1.mtx", db.Path("got.mtx")), 0);
  EXPECT_EQ(dbtest::ReadRaw(db.Path("got.mtx")), "matrix");
  // The name points one step above the site directory and is refused for its ".." part, before any
  // copying.
  EXPECT_EQ(client->GetFile("S", "../cilbase.cil", db.Path("escaped")), -1);
  EXPECT_FALSE(std::filesystem::exists(db.Path("escaped")));
}

}  // namespace
