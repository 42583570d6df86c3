// The server client against kvfakeserver as a real process on a loopback
// port: what the server receives and logs, what the client answers for the
// fake's rules, and the command routing to a server.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/net/sockets.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"
#include "objects/model/command_routing.h"
#include "objects/server/protocol_request.h"
#include "objects/server/server_link.h"
#include "objects/tests/fake_server.h"
#include "objects/tests/report_capture.h"

namespace {

using fakeserver::FakeServer;
using Lines = std::vector<std::string>;

// The identity field of a login, a session user id and a user id, each closed by its own comma:
// ids s1 and u1 give "g:s1,u:u1,".
std::string Identity() { return "g:" + sys_SessionUserId() + ",u:" + sys_UserId() + ","; }
// Request number, request name and fields, with tabs between them. The user name has to stay the
// one LoggedIn sends, or the comparisons of whole logs fail.
std::string LoginLine() { return "1\tSesamOpen\t" + Identity() + "\tsomeone"; }

class ServerClientTest : public ::testing::Test {
 protected:
  void TearDown() override {
    // The time-out and the server address belong to the process, so a test that changed them would
    // otherwise pass them on to the next one.
    net_ResetForTests();
    SetCommandServerAddress("");
  }
  // Checks with EXPECT because gtest's ASSERT macros need a function returning void; on failure
  // the client is still returned. Each call adds two lines to the fake's log, the connect and the
  // login, which the tests count on when they index it.
  static std::unique_ptr<ServerClient> LoggedIn(FakeServer& fake) {
    auto client = ServerClient::Create(fake.address());
    EXPECT_EQ(client->Connect(), 0);
    EXPECT_EQ(client->Login("someone"), 0);
    return client;
  }
  // Ends the fake with a Kill on a new connection, so that its log is whole.
  static Lines FinalLog(FakeServer& fake) {
    // The fake takes one client at a time, so callers have to destroy their own client first; this
    // is why the tests keep theirs in an inner block. The log grows by three lines here: connect,
    // login and Kill.
    auto client = LoggedIn(fake);
    EXPECT_EQ(client->Kill(), 0);
    EXPECT_TRUE(fake.Exited(10)) << "the fake ends on Kill";
    return fake.Log();
  }
};

TEST_F(ServerClientTest, ConnectLoginAndRequestsReachTheServerWithTheirFields) {
  FakeServer fake;
  ASSERT_GT(fake.port(), 0);
  {
    auto client = ServerClient::Create(fake.address());
    ASSERT_EQ(client->Connect(), 0);
    // Both calls before the login answer -1 on the client's side: the expected log goes straight
    // from the connect to the login line.
    EXPECT_EQ(client->Ping("early"), -1) << "not logged in";
    EXPECT_EQ(client->LocalKVCommand("show products"), -1);
    EXPECT_EQ(client->Login("someone"), 0);
    EXPECT_EQ(client->Ping("hi"), 0);
    EXPECT_EQ(client->LocalKVCommand("create product p1"), 0);
    EXPECT_EQ(client->GetFile("site", "a.mtx", "b.mtx"), 0);
    EXPECT_EQ(client->GetDocVersOne("p1", "v1", "doc.txt", "3"), 0);
    EXPECT_EQ(client->Kill(), 0);
  }
  EXPECT_TRUE(fake.Exited(10));
  EXPECT_EQ(fake.exit_code(), 0);
  // A single document version travels as a list of one: the product, the count 1, then version,
  // document and number joined as "v1,doc.txt,3,".
  EXPECT_EQ(fake.Log(), (Lines{"connect", LoginLine(), "2\tCPingPong\thi", "20\tLocalKVCommand\tcreate product p1",
                               "7\tCGetFile\tsite\ta.mtx\tb.mtx", "6\tCGetKVDocVers\tp1\t1\tv1,doc.txt,3,",
                               "99\tKill\tlocalserver kill"}));
}

TEST_F(ServerClientTest, ListsOverTheLimitAreRefusedAndTheLimitIsSentWhole) {
  FakeServer fake;
  ASSERT_GT(fake.port(), 0);
  std::vector<std::string> pairs;
  // Running to 128 inclusive makes 129 pairs, one over the limit; pop_back then leaves the 128
  // that are accepted.
  for (int i = 0; i <= 128; ++i) pairs.push_back(proto_JoinPair("v" + std::to_string(i), "d"));
  {
    auto client = LoggedIn(fake);
    EXPECT_EQ(client->GetDocumentsList("p1", pairs), -1);
    pairs.pop_back();
    EXPECT_EQ(client->GetDocumentsList("p1", pairs), 0);
  }
  Lines log = FinalLog(fake);
  // Two lines of the login, one accepted list and three of FinalLog make six, so the refused list
  // was not sent.
  ASSERT_EQ(log.size(), 6u);
  std::string expected = "5\tCGetKVDocs\tp1\t128";
  for (const std::string& pair : pairs) expected += "\t" + pair;
  EXPECT_EQ(log[2], expected);
}

// The peak memory of a process in kB (VmHWM), -1 when unknown.
long PeakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  // Skips the six characters of the label; stol passes over the blanks and stops at the unit, so
  // "VmHWM:   5120 kB" gives 5120. Without a readable file the loop body does not run and -1 is
  // returned.
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

TEST_F(ServerClientTest, AListOfTenMillionItemsIsRefusedInBoundedMemory) {
  FakeServer fake;
  ASSERT_GT(fake.port(), 0);
  {
    // A plain request announcing ten million pairs, then as many of them as
    // the server takes before it gives up on the request.
    Socket raw;
    ASSERT_EQ(raw.Create(), 0);
    ASSERT_EQ(raw.Connect("127.0.0.1", fake.port()), 0);
    // Written by hand, since the client itself refuses a list over 128 pairs and would not send
    // it.
    std::string head = "0 1 0005 CGetKVDocs\n1006 p1\n1011 10000000\n";
    ASSERT_EQ(raw.Send(head.data(), static_cast<int>(head.size())), static_cast<int>(head.size()));
    std::string block;
    // One block holds 4096 pairs of 27 bytes, 110592 bytes. The loop sends at most 2442 blocks,
    // about 270 MB, far above the 64 MB allowed below, so a server that stored them all would be
    // noticed.
    for (int i = 0; i < 4096; ++i) block += "1007 version\n1008 document\n";
    for (int sent = 0; sent < 10000000; sent += 4096) {
      const char* at = block.data();
      int left = static_cast<int>(block.size());
      while (left > 0) {
        // Send may take only part of the block, so the rest is offered again. A result of 0 or
        // less ends both loops and does not fail the test.
        int n = raw.Send(at, left);
        if (n <= 0) break;
        at += n;
        left -= n;
      }
      if (left > 0) break;
    }
  }
  // Has to be read while the fake still runs: its /proc entry goes away with the process, which
  // FinalLog ends.
  long peak = PeakKb(fake.pid());
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, 64 * 1024) << "kB";
  {
    auto client = LoggedIn(fake);
    EXPECT_EQ(client->Ping("next"), 0);
  }
  Lines log = FinalLog(fake);
  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[1], "bad request 5: 2");
  EXPECT_EQ(log[3], LoginLine());
}

TEST_F(ServerClientTest, BrokenRepliesFailWithTheirCause) {
  net_SetTimeout(1);
  const std::string big(10 * 1024 * 1024, 'x');
  struct Case {
    const char* what;
    std::string reply;
    const char* cause;
  } cases[] = {
      {"a status line of 10 MB", "0 1 5001 " + big + "\n", "a malformed reply: a status line over 127 characters"},
      {"a count of 20 digits", "0 1 5001 12345678901234567890\n", "the line count \"12345678901234567890\" is not"},
      {"a negative count", "0 1 5001 -3\n", "the line count \"-3\" is not a number"},
      {"a NUL in the count", std::string("0 1 5001 1\0\n", 13), "the line count \"1<0>\" is not"},
      {"the reply cut in the data", "0 1 5001 2\n1000 a\n", "the reply was cut: no reply within the time-out"},
      {"no reply at all", "", "no reply: the connection was closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string rule = "CPingPong plain raw ";
    // A rule is one line of text, so line ends and NUL bytes in the reply are written as escapes;
    // a real line end would close the rule too early.
    for (char ch : c.reply) {
      if (ch == '\n') {
        rule += "\\n";
      } else if (ch == '\0') {
        rule += "\\x00";
      } else {
        rule += ch;
      }
    }
    FakeServer fake(c.reply.empty() ? "CPingPong close\n" : rule + "\n");
    ASSERT_GT(fake.port(), 0);
    Reports reports;
    auto client = LoggedIn(fake);
    // Here -2 stands for an exchange that broke down, as against -1 for an ERROR answer or a call
    // made before the login.
    EXPECT_EQ(client->Ping("hi"), -2);
    ASSERT_EQ(reports.lines.size(), 1u);
    EXPECT_EQ(reports.lines[0].rfind("8:KVServer: CPingPong to " + fake.address() + " failed: ", 0), 0u)
        << reports.lines[0];
    EXPECT_NE(reports.lines[0].find(c.cause), std::string::npos) << reports.lines[0];
    // Keeps the report from quoting the reply whole, which in the first case would be 10 MB.
    EXPECT_LT(reports.lines[0].size(), 400u);
  }
}

TEST_F(ServerClientTest, AReplyEndsWithinTheBoundsTheEnvironmentSets) {
  FakeServer fake("CPingPong delay=3000 plain ok 1\nCGetStruc plain ok 4\n");
  ASSERT_GT(fake.port(), 0);
  // Set in a constructor and undone in a destructor, so that a failed ASSERT, which returns from
  // the test at once, still restores the environment. The reset after each change makes the
  // network code take up the new values.
  struct Bounds {
    Bounds() {
      env_Set("ORVA_NET_DEADLINE", "1");
      env_Set("ORVA_NET_MAXLINES", "3");
      net_ResetForTests();
    }
    ~Bounds() {
      // An empty value gives the defaults back.
      env_Set("ORVA_NET_DEADLINE", "");
      env_Set("ORVA_NET_MAXLINES", "");
      net_ResetForTests();
    }
  } bounds;
  {
    Reports reports;
    // The fake serves one client at a time: the slow reply comes last.
    {
      auto client = LoggedIn(fake);
      EXPECT_EQ(client->GetStructure("p1"), -2);
    }
    auto client2 = LoggedIn(fake);
    auto start = sys_MonotonicMs();
    EXPECT_EQ(client2->Ping("slow"), -2);
    // The reply is held back for 3000 ms and the deadline is 1000 ms; 2500 lies between them, so
    // waiting for the reply would fail here and a slow machine still has 1.5 s to spare.
    EXPECT_LT(sys_MonotonicMs() - start, 2500) << "the whole reply may take 1 s";
    ASSERT_EQ(reports.lines.size(), 2u);
    EXPECT_NE(reports.lines[0].find("the line count \"4\" is not a number from 0 to 3"), std::string::npos)
        << reports.lines[0];
    EXPECT_NE(reports.lines[1].find("CPingPong to " + fake.address() + " failed: no reply: no reply within the time-out"),
              std::string::npos)
        << reports.lines[1];
  }
}

TEST(ServerLinkTest, TheBaseLinkFailsEveryOperation) {
  ServerLink link;
  const std::vector<std::string> list = {"a,b,"};
  const int results[] = {link.Connect(),
                         link.Login("u"),
                         link.Import("s", "p", "d"),
                         link.GetStructure("p"),
                         link.GetDocuments("p", "a", "b"),
                         link.GetDocumentsList("p", list),
                         link.GetDocVersOne("p", "v", "d", "1"),
                         link.GetDocVersions("p", list),
                         link.GetFile("s", "r", "l"),
                         link.Ping("t"),
                         link.RemoteMSCommand("s", "t"),
                         link.LocalKVCommand("l"),
                         link.LocalCFGCommand("t"),
                         link.LocalMSCommand("t"),
                         link.Kill(),
                         link.Introduce("p", "d"),
                         link.Unintroduce("p")};
  for (int result : results) EXPECT_EQ(result, -1);
}

TEST_F(ServerClientTest, AClosedPortCannotBeConnected) {
  auto client = ServerClient::Create("127.0.0.1:" + std::to_string(fakeserver::ClosedPort()));
  EXPECT_EQ(client->Connect(), -2);
  // Login answers -2 because there is no connection, while Ping answers -1, as it does before a
  // login.
  EXPECT_EQ(client->Login("someone"), -2);
  EXPECT_EQ(client->Ping("hi"), -1);
  EXPECT_EQ(ServerClient::Create("localhost")->address(), "localhost:6666");
  EXPECT_EQ(ServerClient::Create("localhost:7000")->address(), "localhost:7000");
}

TEST_F(ServerClientTest, AServerThatNeverAnswersTimesOutAndBreaksTheConnection) {
  FakeServer fake("CPingPong never\n");
  ASSERT_GT(fake.port(), 0);
  net_SetTimeout(1);
  {
    auto client = LoggedIn(fake);
    auto start = sys_MonotonicMs();
    EXPECT_EQ(client->Ping("hi"), -2);
    auto waited = sys_MonotonicMs() - start;
    EXPECT_GE(waited, 900);
    EXPECT_LT(waited, 5000);
    // Fails without being sent: the time-out has broken the connection, and the log below has no
    // CGetStruc line.
    EXPECT_EQ(client->GetStructure("p1"), -2);
  }
  net_ResetForTests();
  EXPECT_EQ(FinalLog(fake),
            (Lines{"connect", LoginLine(), "2\tCPingPong\thi", "connect", LoginLine(), "99\tKill\tlocalserver kill"}));
}

TEST_F(ServerClientTest, RulesGiveTheirResults) {
  FakeServer fake(
      "CPingPong plain raw 0 1 5001 1\\n1007 unexpected\\n\n"
      "CGetStruc error 4 " +
      std::string(120, 'e') +
      "\n"
      "Unintroduce delay=200 plain ok 2\n"
      "Introduce close\n");
  ASSERT_GT(fake.port(), 0);
  {
    Reports reports;
    auto client = LoggedIn(fake);
    EXPECT_EQ(client->GetStructure("p1"), -1) << "ERROR";
    EXPECT_EQ(reports.lines, (Lines{"8:" + std::string(120, 'e')})) << "the scrambled text arrives whole";
    // The ERROR answer before left the connection usable, and 200 ms of delay is within the
    // time-out.
    EXPECT_EQ(client->Unintroduce("p1"), 0);
    EXPECT_EQ(client->Ping("hi"), -2) << "unexpected field code";
    // The unexpected field has broken the connection, so this ping is missing from the log and the
    // next block starts a new client.
    EXPECT_EQ(client->Ping("again"), -2);
  }
  {
    auto client = LoggedIn(fake);
    EXPECT_EQ(client->Introduce("p1", "/srv/p1"), -2) << "closed without a reply";
  }
  EXPECT_EQ(FinalLog(fake),
            (Lines{"connect", LoginLine(), "4\tCGetStruc\tp1", "81\tUnintroduce\tp1", "2\tCPingPong\thi", "connect",
                   LoginLine(), "80\tIntroduce\tp1\t/srv/p1", "connect", LoginLine(), "99\tKill\tlocalserver kill"}));
}

TEST_F(ServerClientTest, CommandLinesThatCannotTravelAreRefusedUnsent) {
  FakeServer fake;
  ASSERT_GT(fake.port(), 0);
  {
    Reports reports;
    auto client = LoggedIn(fake);
    // Too long, a plus sign, a line end: each is refused with its own report. Unlike a broken
    // exchange, this -2 leaves the connection intact, as nothing was sent.
    for (const std::string& line : {std::string(200, 'c'), std::string("copy a+b"), std::string("one\ntwo")})
      EXPECT_EQ(client->LocalKVCommand(line), -2) << line;
    EXPECT_EQ(reports.lines.size(), 3u);
    EXPECT_EQ(client->Ping("still usable"), 0);
  }
  EXPECT_EQ(FinalLog(fake), (Lines{"connect", LoginLine(), "2\tCPingPong\tstill usable", "connect", LoginLine(),
                                   "99\tKill\tlocalserver kill"}));
}

TEST_F(ServerClientTest, RoutedLinesGoToTheServerAsTheUser) {
  FakeServer fake("LocalKVCommand error 3 no such product\n");
  ASSERT_GT(fake.port(), 0);
  Reports reports;
  SetCommandServerAddress(fake.address());
  EXPECT_EQ(RouteCommand("p1", "release product p1"), -1);
  EXPECT_EQ(reports.lines,
            (Lines{"8:no such product", "8:release product p1: command was not successful : " + fake.address()}));
  Lines log = FinalLog(fake);
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[1], "1\tSesamOpen\t" + Identity() + "\t" + sys_UserId());
  EXPECT_EQ(log[2], "20\tLocalKVCommand\trelease product p1");

  FakeServer accepting;
  SetCommandServerAddress(accepting.address());
  EXPECT_EQ(RouteCommand("p1", "release product p1"), 0);
  SetCommandServerAddress("127.0.0.1:" + std::to_string(fakeserver::ClosedPort()));
  reports.lines.clear();
  EXPECT_EQ(RouteCommand("p1", "exit"), -1);
  // The reason first, then what it cost.
  EXPECT_EQ(reports.lines, (Lines{"8:KVServer::Connect: cannot connect to " + CommandServerAddress() +
                                      ": Connection refused",
                                  "8:exit: can not connect to : " + CommandServerAddress()}));
}

}  // namespace
