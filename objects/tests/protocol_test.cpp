// The line protocol and the server client on the wire: the bytes a request
// puts on a connection, the results that replies give, and the requests
// refused before anything is sent. The peer is the other end of a socket
// pair, driven byte by byte by the test.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "base/net/sockets.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"
#include "base/text/scrambler.h"
#include "objects/server/protocol_request.h"
#include "objects/server/server_link.h"
#include "objects/tests/report_capture.h"

namespace {

// A scrambled protocol line with its LF.
std::string Scrambled(const std::string& text) { return scrambler_Scramble(ScramblerUse::kLineProtocol, text) + "\n"; }

// The two ends of a connection: the client's (handed over) and the peer's.
class WireTest : public ::testing::Test {
 protected:
  // Makes a fresh pair for each test. The client end is meant to be handed to a client or a
  // BufferedSocket; the peer end stays with the fixture.
  void SetUp() override {
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    client_fd_ = fds[0];
    peer_ = fds[1];
  }
  // Closes only the peer end, and only while the fixture still holds it; a test that hands it on
  // sets peer_ to -1.
  void TearDown() override {
    if (peer_ >= 0) ::close(peer_);
    net_ResetForTests();
  }
  // Bytes the peer sends, waiting on the connection before the client reads.
  void Put(const std::string& bytes) { ASSERT_EQ(::write(peer_, bytes.data(), bytes.size()), ssize_t(bytes.size())); }
  // Everything the client has written so far (nothing arrives after 100 ms).
  std::string Taken() {
    // Reads until 100 ms pass in silence or the client's end closes. An empty result is how the
    // tests show that a call wrote nothing. The bytes are consumed, so the next call returns only
    // what was written since.
    std::string out;
    char buffer[4096];
    pollfd wait{peer_, POLLIN, 0};
    while (::poll(&wait, 1, 100) == 1) {
      ssize_t got = ::read(peer_, buffer, sizeof buffer);
      if (got <= 0) break;
      out.append(buffer, static_cast<size_t>(got));
    }
    return out;
  }
  // Splits what the client wrote into the raw header and the unscrambled
  // lines.
  static std::vector<std::string> UnscrambledLines(const std::string& wire, std::string& header) {
    // The header, such as "1 1 ", is four raw bytes and is never scrambled; only what follows goes
    // through the unscrambler, line by line. A last piece without its LF is left out.
    header = wire.substr(0, 4);
    std::vector<std::string> lines;
    size_t start = 4;
    for (size_t lf; (lf = wire.find('\n', start)) != std::string::npos; start = lf + 1)
      lines.push_back(scrambler_Unscramble(ScramblerUse::kLineProtocol, wire.substr(start, lf - start)));
    return lines;
  }

  // A client on the connection, logged in (the login's bytes taken) after
  // a plain OK, so that its requests go out in plain lines.
  std::unique_ptr<ServerClient> LoggedInClient() {
    // The reply is put before Login is called because client and peer share one thread: Login
    // would otherwise wait for bytes that nobody can send. The leading 0 in the reply is what
    // makes the following requests plain.
    auto client = ServerClient::Create("localhost");
    client->AttachConnected(client_fd_);
    Put("0 1 5001 OK\n");
    EXPECT_EQ(client->Login("someone"), 0);
    Taken();
    return client;
  }

  int client_fd_ = -1;
  int peer_ = -1;
};

TEST_F(WireTest, FirstRequestIsScrambledAndAPlainReplyMakesTheNextPlain) {
  auto client = ServerClient::Create("localhost");
  client->AttachConnected(client_fd_);
  Put("0 1 5001 OK\n");
  ASSERT_EQ(client->Login("someone"), 0);
  std::string header;
  std::vector<std::string> lines = UnscrambledLines(Taken(), header);
  // The first digit tells the line form: 1 for scrambled lines, 0 for plain ones.
  EXPECT_EQ(header, "1 1 ");
  const std::string user = sys_UserId();
  EXPECT_EQ(lines, (std::vector<std::string>{"0001 SesamOpen", "1005 g:" + sys_SessionUserId() + ",u:" + user + ",",
                                             "1004 someone"}));

  Put("0 1 5001 0\n");
  EXPECT_EQ(client->LocalKVCommand("a b c"), 0);
  // Blanks in a command travel as '+', so "a b c" goes out as "a+b+c".
  EXPECT_EQ(Taken(), "0 1 0020 LocalKVCommand\n1012 a+b+c\n");

  // A scrambled reply turns the connection back to scrambled lines.
  Put("1 1 " + Scrambled("5001 1") + Scrambled("1000 data"));
  // This request still goes out plain, as it is written before the scrambled reply is read; the
  // change shows only in the next one.
  EXPECT_EQ(client->Ping("hi"), 0);
  EXPECT_EQ(Taken(), "0 1 0002 CPingPong\n1002 hi\n");
  Put("1 1 " + Scrambled("5001 OK"));
  EXPECT_EQ(client->Ping("again"), 0);
  UnscrambledLines(Taken(), header);
  EXPECT_EQ(header, "1 1 ");
}

TEST_F(WireTest, RepliesGiveTheirResults) {
  // The limits count the line's code and blank: 1000 plus 120 characters makes 125 and is read,
  // while 1000 plus 123 makes 128, one over the 127 allowed, and fails.
  struct Case {
    const char* what;
    std::string reply;
    int result;
    const char* report;  // level-8 report expected, or null
  } cases[] = {
      {"two data lines", "0 1 5001 2\n1000 a\n1000 b\n", PROTO_OK, nullptr},
      {"a status text that is no number", "0 1 5001 OK\n", PROTO_OK, nullptr},
      {"an unexpected field code", "0 1 5001 2\n1000 a\n1007 b\n", PROTO_UNEXPECTED, nullptr},
      {"ERROR with a text", "0 1 5009 ERROR\n1000 17\n1000 no such product\n", PROTO_SERVER_ERROR, "8:no such product"},
      {"ERROR with an empty text", "0 1 5009 ERROR\n1000 17\n1000 \n", PROTO_SERVER_ERROR, nullptr},
      {"ERROR without its number", "0 1 5009 ERROR\n1001 x\n", PROTO_UNEXPECTED, nullptr},
      {"control bytes in the text", "0 1 5009 ERROR\n1000 1\n1000 a\x1b[2Jb\tc\x7f\n", PROTO_SERVER_ERROR,
       "8:a?[2Jb\tc?"},
      {"a status line without a blank", "0 1 5001\n", PROTO_FAILED, nullptr},
      {"another status", "0 1 5002 x\n", PROTO_UNEXPECTED, nullptr},
      {"an empty count", "0 ", PROTO_FAILED, nullptr},
      {"nothing at all", "", PROTO_FAILED, nullptr},
      {"a header word without end", "0 1234567890123456789 5001 OK\n", PROTO_FAILED, nullptr},
      {"the connection ends in the data", "0 1 5001 3\n1000 a\n", PROTO_FAILED, nullptr},
      {"a scrambled ERROR of 120 characters",
       "1 1 " + Scrambled("5009 ERROR") + Scrambled("1000 4") + Scrambled("1000 " + std::string(120, 'e')),
       PROTO_SERVER_ERROR, nullptr},
      {"a scrambled line over 127 characters",
       "1 1 " + Scrambled("5001 1") + Scrambled("1000 " + std::string(123, 'x')), PROTO_FAILED, nullptr},
      {"a wire line over 1024 bytes", "1 1 " + Scrambled("5001 1") + std::string(1100, 'x') + "\n", PROTO_FAILED,
       nullptr},
  };
  for (const Case& c : cases) {
    // Each case gets its own pair, so a reply that leaves bytes unread or ends early can't disturb
    // the next. The peer's writing side is shut after the reply, so a short reply meets the end of
    // the stream instead of waiting.
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
    BufferedSocket connection;
    connection.Attach(fds[0]);
    // Sets the form of the request only; the reply's own header decides how its lines are read,
    // which is why scrambled replies work here too.
    connection.set_mode(0);
    ASSERT_EQ(::write(fds[1], c.reply.data(), c.reply.size()), ssize_t(c.reply.size()));
    ::shutdown(fds[1], SHUT_WR);
    Reports reports;
    CGetStruc request(connection, "p1");
    ASSERT_EQ(request.Send(), PROTO_OK) << c.what;
    EXPECT_EQ(request.ReceiveReply(), c.result) << c.what;
    std::vector<std::string> expected;
    if (c.report) expected.push_back(c.report);
    // The long report is built here, since the table holds only literals. The case is found by the
    // "120" in its description, so rewording that text would lose the expected report.
    if (std::string(c.what).find("120") != std::string::npos) expected.push_back("8:" + std::string(120, 'e'));
    EXPECT_EQ(reports.lines, expected) << c.what;
    ::close(fds[1]);
  }
}

TEST_F(WireTest, RefusedRequestsSendNothingAndLeaveTheConnectionUsable) {
  auto client = LoggedInClient();
  // One text for each ground of refusal: too long, a '+' that would be read back as a blank, an LF
  // that would end the line early, and a NUL. The explicit length 5 keeps the NUL and the x after
  // it in the string.
  const std::string refused[] = {std::string(200, 'c'), "set path a+b", "line\nbreak", std::string("nul\0x", 5)};
  for (const std::string& line : refused) {
    Reports reports;
    EXPECT_EQ(client->LocalKVCommand(line), -2) << line;
    EXPECT_EQ(Taken(), "") << line;
    ASSERT_EQ(reports.lines.size(), 1u) << line;
    EXPECT_EQ(reports.lines[0].substr(0, 17), "8:LocalKVCommand:") << reports.lines[0];
  }
  // A 127-character line is the longest that goes.
  std::string longest(127 - 5, 'c');
  // The code "1012 " takes 5 of the 127 characters, leaving 122 for the command. The refused calls
  // read no reply, so this one belongs to the request below.
  Put("0 1 5001 OK\n");
  EXPECT_EQ(client->LocalKVCommand(longest), 0);
  EXPECT_EQ(Taken(), "0 1 0020 LocalKVCommand\n1012 " + longest + "\n");
  Reports reports;
  // The first field is fine and only the second is too long, yet nothing is written: the lines are
  // checked before the first byte goes out.
  EXPECT_EQ(client->GetDocuments("p", std::string(130, 'd'), "x"), -2);
  EXPECT_EQ(Taken(), "");
  EXPECT_EQ(reports.lines,
            (std::vector<std::string>{"8:CGetKVDocs: a line is longer than 127 characters, the request was not sent"}));
}

TEST_F(WireTest, ABrokenReplyBreaksTheConnectionAndLaterCallsDoNoIo) {
  auto client = ServerClient::Create("localhost");
  client->AttachConnected(client_fd_);
  // Before Login a call gives -1 and leaves the client usable; -2 below comes from a connection
  // that is already broken.
  EXPECT_EQ(client->Ping("early"), -1);
  EXPECT_EQ(client->Kill(), -1);
  EXPECT_EQ(Taken(), "") << "nothing is written before Login";
  Put("0 1 5001 OK\n");
  ASSERT_EQ(client->Login("someone"), 0);
  Taken();
  // The count promises two 1000 lines, but the second has code 1007. The last line stays unread,
  // and a later request would take it for the start of its own reply, so the client gives up the
  // connection.
  Put("0 1 5001 2\n1000 a\n1007 b\n1000 left over\n");
  EXPECT_EQ(client->GetStructure("p1"), -2);
  EXPECT_TRUE(client->broken());
  // Drops the GetStructure request, so that the last check sees only what the calls after the
  // break wrote.
  Taken();
  EXPECT_EQ(client->Ping("hi"), -2);
  // A new Login does not revive a broken client.
  EXPECT_EQ(client->Login("again"), -2);
  EXPECT_EQ(Taken(), "");
}

TEST_F(WireTest, ListsUpToTheLimitAreSentWholeAndKillReadsNoReply) {
  auto client = LoggedInClient();
  // One element over the limit is refused with -1 before anything is sent; the pop_back below
  // brings the list to exactly the limit, 128 on the wire.
  std::vector<std::string> triples(ServerClient::kMaxElements + 1, proto_JoinTriple("v1", "doc", "1"));
  EXPECT_EQ(client->GetDocVersions("p1", triples), -1);
  EXPECT_EQ(Taken(), "");
  triples.pop_back();
  Put("0 1 5001 OK\n");
  EXPECT_EQ(client->GetDocVersions("p1", triples), 0);
  std::string wire = Taken();
  EXPECT_EQ(wire.substr(0, 40), "0 1 0006 CGetKVDocVers\n1006 p1\n1011 128\n");
  std::string element = "1007 v1\n1008 doc\n1013 1\n";
  size_t count = 0;
  // Each triple goes out as three lines. Stepping by the whole element counts every match once.
  for (size_t at = 0; (at = wire.find(element, at)) != std::string::npos; at += element.size()) ++count;
  EXPECT_EQ(count, 128u);
  // No reply is put for Kill: if it tried to read one, the call would not return 0 here.
  EXPECT_EQ(client->Kill(), 0);
  EXPECT_EQ(Taken(), "0 1 0099 Kill\n1012 localserver kill\n");
  EXPECT_FALSE(client->broken());
}

TEST_F(WireTest, RequestsReadBackWhatTheyWrote) {
  BufferedSocket writer;
  writer.Attach(client_fd_);
  BufferedSocket reader;
  reader.Attach(peer_);
  // The reader now has this descriptor; -1 keeps TearDown from closing it as well.
  peer_ = -1;
  std::vector<std::unique_ptr<ProtocolRequest>> sent;
  sent.push_back(std::make_unique<SesamOpen>(writer, "someone"));
  sent.push_back(std::make_unique<Import>(writer, "site", "p1", "/srv/p1"));
  sent.push_back(std::make_unique<CGetKVDocs>(writer, "p1", std::vector<std::string>{proto_JoinPair("a", "b")}));
  sent.push_back(std::make_unique<CGetFile>(writer, "site", "remote.mtx", "local.mtx"));
  sent.push_back(std::make_unique<LocalKVCommand>(writer, "create product p1"));
  sent.push_back(std::make_unique<CRemoteMSCommand>(writer, "site", "grab pending master p1"));
  for (auto& request : sent) {
    ASSERT_EQ(request->Send(), PROTO_OK);
    ProtocolStatus status(reader, 0, "");
    int code = 0;
    // The header has to be read first, because its code chooses the request type, and that type
    // knows which fields follow. The fake server reads requests in the same order.
    ASSERT_EQ(status.ReadHeader(code), PROTO_OK);
    EXPECT_EQ(code, request->Number());
    EXPECT_EQ(status.text(), request->Name());
    auto received = proto_NewRequest(code, reader);
    ASSERT_NE(received, nullptr);
    ASSERT_EQ(received->ReadFields(), PROTO_OK) << request->Name();
    EXPECT_EQ(received->FirstText(), request->FirstText());
    EXPECT_EQ(received->SecondText(), request->SecondText());
    EXPECT_EQ(received->ThirdText(), request->ThirdText());
    EXPECT_EQ(received->List(), request->List());
  }
  // A code without a request type gives null, which callers must check before reading fields.
  EXPECT_EQ(proto_NewRequest(8, reader), nullptr);
}

TEST(ProtocolTextTest, ListElementsAndPlainLinePieces) {
  std::string a, b, c;
  proto_SplitTriple(proto_JoinTriple("v", "d", "1"), a, b, c);
  EXPECT_EQ(a + "|" + b + "|" + c, "v|d|1");
  // Without a separator the whole text goes to the first part, and the second is emptied: b still
  // held "d" from the triple above.
  proto_SplitPair("x", a, b);
  EXPECT_EQ(a + "|" + b, "x|");

  int fds[2];
  ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
  BufferedSocket connection;
  connection.Attach(fds[0]);
  connection.set_mode(0);
  // The CR is dropped, so the first line is exactly 127 characters and stays whole. The 130 b's
  // come back as two lines, 127 and 3: an overlong plain line is cut into pieces, where a
  // scrambled one fails.
  std::string bytes = std::string(127, 'a') + "\r\n" + std::string(130, 'b') + "\nend\n";
  ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), ssize_t(bytes.size()));
  ::close(fds[1]);
  ProtocolMessage message(connection);
  std::string line;
  std::vector<std::string> lines;
  while (message.ReadLine(line)) lines.push_back(line);
  EXPECT_EQ(lines, (std::vector<std::string>{std::string(127, 'a'), std::string(127, 'b'), "bbb", "end"}));
}

}  // namespace
