// KVServer against kvfakeserver as a real process on a loopback port, over
// a real product store: what each operation sends, how document requests
// are batched, and what is refused before anything is sent.
#include <gtest/gtest.h>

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

class KVServerTest : public ::testing::Test {
 protected:
  // Drops the client's network state so that no connection to a finished fake carries over into
  // the next test.
  void TearDown() override { net_ResetForTests(); }

  // A connected, logged-in server object on the fake.
  static std::unique_ptr<KVServerBinding> Online(FakeServer& fake) {
    // Connect and Login give 1 for success here, while ServerClient gives 0. EXPECT is used
    // because ASSERT can't return from a function that has a result.
    auto binding = std::make_unique<KVServerBinding>(fake.address(), nullptr);
    EXPECT_EQ(binding->Server()->Connect(), 1);
    EXPECT_EQ(binding->Server()->Login("someone"), 1);
    return binding;
  }
  // The requests the fake saw after the login, up to its Kill.
  static Lines Requests(FakeServer& fake) {
    // Ends the fake, so it can be called once for each one, after the test's own binding is done.
    // It opens a second session just to send Kill, then waits for the exit so that the log is
    // complete.
    auto binding = Online(fake);
    binding->Server()->Kill();
    EXPECT_TRUE(fake.Exited(10));
    Lines requests;
    for (const std::string& line : fake.Log()) {
      // Both sessions leave connect and login lines in the log; these and the Kill are skipped so
      // that only the tested requests remain.
      if (line == "connect" || line.find("\tSesamOpen\t") != std::string::npos) continue;
      if (line.find("\tKill\t") != std::string::npos) continue;
      requests.push_back(line);
    }
    return requests;
  }
  // The element count of each GetDocVersions line.
  static std::vector<int> BatchSizes(const Lines& requests) {
    std::vector<int> sizes;
    for (const std::string& line : requests) {
      if (line.rfind("6\tCGetKVDocVers\t", 0) != 0) continue;
      // The count is the field after the product. In "6\tCGetKVDocVers\tp\t20\t..." the prefix
      // takes 16 characters, the search finds the tab at 17, and stoi reads 20 from 18 up to the
      // next tab.
      std::size_t count_at = line.find('\t', std::string("6\tCGetKVDocVers\t").size()) + 1;
      sizes.push_back(std::stoi(line.substr(count_at)));
    }
    return sizes;
  }
};

TEST_F(KVServerTest, GetVersionAsksForMissingDocumentsInBatchesOfTwenty) {
  dbtest::DbTree db;
  db.Base({"%p {root} 2.0 "});
  // vault.txt belongs to the vault record and not to version 2.0, so it must not be asked for.
  std::vector<std::string> lines = {"+--", "$vault.txt;1--5", "+r--2.0"};
  for (int i = 0; i < 45; ++i) lines.push_back("$d" + std::to_string(i) + ".txt;1--5");
  lines.push_back("$D0.TXT;1--5");  // the same stored file as d0.txt, case aside
  db.Product("p", lines);
  FakeServer fake;
  ASSERT_GT(fake.port(), 0);
  {
    auto binding = Online(fake);
    int status = 1;
    binding->Server()->GetVersion("p", "2.0", status);
    EXPECT_EQ(status, 0);
    // The status is still 0 from the call before; the batch list below shows that this call added
    // no request.
    binding->Server()->GetVersion("p", "nosuch", status);
    EXPECT_EQ(status, 0) << "an unknown version sends nothing and succeeds";
  }
  Lines requests = Requests(fake);
  // 45 documents make 20 + 20 + 5. Counting the vault document or the second spelling of d0.txt
  // would make the last batch larger.
  EXPECT_EQ(BatchSizes(requests), (std::vector<int>{20, 20, 5}));
  ASSERT_FALSE(requests.empty());
  EXPECT_NE(requests[0].find("\tp\t20\t"), std::string::npos) << requests[0];
  EXPECT_NE(requests[0].find("2.0"), std::string::npos) << requests[0];
}

TEST_F(KVServerTest, AFailedBatchFailsTheWalkButLaterBatchesAreSent) {
  dbtest::DbTree db;
  db.Base({"%p {root} 2.0 "});
  std::vector<std::string> lines = {"+r--2.0"};
  // 25 documents give two batches, 20 and 5. The rule answers each with an error, so the second
  // appears in the log only if the walk goes on after the first failure.
  for (int i = 0; i < 25; ++i) lines.push_back("$d" + std::to_string(i) + ".txt;1--5");
  db.Product("p", lines);
  FakeServer fake("CGetKVDocVers error 5 busy\n");
  ASSERT_GT(fake.port(), 0);
  {
    dbtest::Reports reports;
    auto binding = Online(fake);
    int status = 0;
    binding->Server()->GetVersion("p", "2.0", status);
    EXPECT_EQ(status, 1);
  }
  EXPECT_EQ(BatchSizes(Requests(fake)), (std::vector<int>{20, 5}));
}

TEST_F(KVServerTest, MultisiteTextsAreSentAndWordsWithBlanksRefusedUnsent) {
  FakeServer fake;
  ASSERT_GT(fake.port(), 0);
  {
    dbtest::Reports reports;
    auto binding = Online(fake);
    KVServer& server = *binding->Server();
    int status = 1;
    // A blank or a line break inside a word would change how the command text is split. Each
    // refusal sets the status and makes one report, and neither text appears in the request list
    // below.
    server.PurgeVersion("a b", "x", status);
    EXPECT_EQ(status, 1);
    server.CleanVersion("a", "x\ny", status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(reports.texts.size(), 2u);
    server.PurgeVersion("p", "v", status);
    EXPECT_EQ(status, 0);
    server.UndoReplicateFolder("f", status);
    EXPECT_EQ(status, 0);
    // Returns its result, 0 for success, instead of setting a status.
    EXPECT_EQ(server.GetLocalSiteMatrix("A", "out.mtx"), 0);
    server.ReScan();
  }
  EXPECT_EQ(Requests(fake), (Lines{"22\tLocalMSCommand\tpurge version p v",
                                   "22\tLocalMSCommand\tundo replicate folder f",
                                   "22\tLocalMSCommand\tcreate sitematrix A out.mtx",
                                   "21\tLocalCFGCommand\trescan"}));
}

TEST_F(KVServerTest, RemoteSiteMatrixIsNamedAfterTheHostAndFetched) {
  FakeServer fake;
  ASSERT_GT(fake.port(), 0);
  {
    auto binding = Online(fake);
    // The dots of the host become underscores and the port is left out.
    EXPECT_EQ(binding->Server()->MatrixFileName(), "127_0_0_1");
    // Two requests in a fixed order: the remote site first creates the matrix, then the file is
    // fetched under the same name. The fake only answers OK, so the requests are what is checked.
    EXPECT_EQ(binding->Server()->GetRemoteSiteMatrix("S", "/tmp/local.mtx"), 0);
  }
  Lines requests = Requests(fake);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].find("\tS\tcreate sitematrix 127_0_0_1.mtx"), std::string::npos) << requests[0];
  EXPECT_NE(requests[1].find("\tS\t127_0_0_1.mtx\t/tmp/local.mtx"), std::string::npos) << requests[1];
}

TEST_F(KVServerTest, WithoutAServerEveryOperationFails) {
  KVServerBinding binding("127.0.0.1:" + std::to_string(fakeserver::ClosedPort()), nullptr);
  KVServer& server = *binding.Server();
  dbtest::Reports reports;
  // Failure looks different by operation: Connect and Ping give 0, those with a status set it to
  // 1, and GetRemoteSiteMatrix gives -1.
  EXPECT_EQ(server.Connect(), 0);
  EXPECT_EQ(server.Ping("x"), 0);
  int status = 0;
  server.LocalKVCommand("release product p", status);
  EXPECT_EQ(status, 1);
  server.GetCil("p", status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(server.GetRemoteSiteMatrix("S", "x"), -1);
}

TEST_F(KVServerTest, AnAddressTooLongIsRefusedNotCut) {
  FakeServer fake;
  ASSERT_GT(fake.port(), 0);
  dbtest::Reports reports;
  // The fake's address behind a long host part would reach it if cut.
  const std::string address = std::string(120, 'h') + "." + fake.address();
  KVServerBinding binding(address, nullptr);
  EXPECT_EQ(binding.Server()->Connect(), 0);
  // The one report, at level 8, is the refusal itself.
  ASSERT_EQ(reports.texts.size(), 1u);
  EXPECT_EQ(reports.levels[0], 8);
  // Command routing has to refuse the same address too, and its report repeats it in full.
  SetCommandServerAddress(address);
  EXPECT_EQ(RouteCommand("p", "release product p w r2"), -1);
  SetCommandServerAddress("");
  EXPECT_EQ(reports.texts.back(), "release product p w r2: can not connect to : " + address);
}

}  // namespace
