// The session against a scripted peer: how bodies end (length, chunks, the
// server's close), what fails, interim and "401" answers, time-outs.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/net/sockets.h"
#include "base/net/tests/python_peer.h"
#include "base/sys/proc/sys_interrupt.h"
#include "web/cookie_store.h"
#include "web/credentials.h"
#include "web/http_settings.h"
#include "web/tests/scripted_peer.h"
#include "web/tests/web_test_util.h"
#include "web/web_session.h"

namespace {

using webtest::PeerAnswer;
using webtest::ScriptedPeer;

// Reads the body to its end; `result` is -1 when it ended whole, 0 when it
// failed.
std::string ReadBody(WebSession& session, int& result) {
  std::string body;
  char block[7];  // small, so that bodies span many reads
  // The guard turns a session that never stops returning 1 into result 99, which matches neither
  // -1 nor 0, so the test fails instead of hanging.
  for (int guard = 0; guard < 100000; ++guard) {
    int count = 0;
    result = session.Read(block, sizeof block, count);
    // Appended before the result is looked at, so bytes delivered together with the final or
    // failing call still count towards the body.
    body.append(block, static_cast<size_t>(count));
    if (result != 1) return body;
  }
  result = 99;
  return body;
}

class ScriptedSessionTest : public ::testing::Test {
 protected:
  // Settings, cookies and credentials are shared by the whole process, so each test starts by
  // setting them up afresh. A test that changes HttpSettings leaves it changed, as TearDown does
  // not touch it.
  void SetUp() override {
    HttpSettings::Init();
    CookieStore::Get().Reset();
    Credentials::Get().Clear();
  }
  // Runs after the test body's locals are gone. The credential source may hold a reference to such
  // a local counter, so it has to be dropped here before anything could ask it again.
  void TearDown() override {
    net_ResetForTests();
    Credentials::SetSource(nullptr);
    Credentials::Get().Clear();
  }
};

// Stands in for a user who gives the same answer every time, and counts the questions in an int
// that belongs to the test.
class CountingSource : public CredentialSource {
 public:
  CountingSource(std::string user, std::string password, int& asked)
      : user_(std::move(user)), password_(std::move(password)), asked_(asked) {}
  // Returning 1 each time means the source never declines, so an end to repeated refusals has to
  // come from the session itself.
  int Ask(std::string_view, std::string& user, std::string& password) override {
    ++asked_;
    user = user_;
    password = password_;
    return 1;
  }

 private:
  std::string user_, password_;
  // The counter must outlive the source. Tests declare it before SetSource, and the fixture
  // removes the source in TearDown.
  int& asked_;
};

// Holds the status line alone, so the header is still open: a case adds its fields and then the
// blank line. The close-delimited case adds just the blank line.
const char kOk[] = "HTTP/1.1 200 OK\r\n";

struct BodyCase {
  const char* what;
  // The answer's bytes in order, split where a case wants a boundary. "1" followed by "0\r\n"
  // makes the size line "10", which is hexadecimal for the 16 bytes of 'y'.
  std::vector<std::string> pieces;
  std::string body;
  int result;  // -1 whole, 0 failed
};

TEST_F(ScriptedSessionTest, BodiesEndByLengthChunksOrCloseAndCutOnesFail) {
  const std::string chunked = std::string(kOk) + "Transfer-Encoding: chunked\r\n\r\n";
  // Chunk sizes are hexadecimal: 1A announces 26 bytes and A announces 10. Twenty F digits need 80
  // bits, more than a 64-bit size holds. In the cut chunked case the last chunk announces 8 bytes
  // and brings 2, so "ef" is still delivered before the failure is reported.
  const std::vector<BodyCase> cases = {
      {"4 and 0 chunks", {chunked + "4\r\nabcd\r\n0\r\n\r\n"}, "abcd", -1},
      {"a chunk extension", {chunked + "1A;name=value\r\n" + std::string(26, 'x') + "\r\n0\r\n\r\n"}, std::string(26, 'x'), -1},
      {"a size line over two receives", {chunked + "1", "0\r\n" + std::string(16, 'y'), "\r\n0\r\n\r\n"}, std::string(16, 'y'), -1},
      {"upper-case digits, two chunks", {chunked + "A\r\n0123456789\r\n3\r\nabc\r\n0\r\n\r\n"}, "0123456789abc", -1},
      {"close-delimited", {std::string(kOk) + "\r\nhello ", "world"}, "hello world", -1},
      {"by Content-Length, extra bytes ignored", {std::string(kOk) + "Content-Length: 5\r\n\r\nhello, and more"}, "hello", -1},
      {"Content-Length 0", {std::string(kOk) + "Content-Length: 0\r\n\r\n"}, "", -1},
      {"chunked cut before the last chunk", {chunked + "4\r\nabcd\r\n8\r\nef"}, "abcdef", 0},
      {"Content-Length cut short", {std::string(kOk) + "Content-Length: 10\r\n\r\nabc"}, "abc", 0},
      {"a chunk size that is no number", {chunked + "zz\r\nabcd\r\n0\r\n\r\n"}, "", 0},
      {"a chunk size that overflows", {chunked + "FFFFFFFFFFFFFFFFFFFF\r\nabcd\r\n0\r\n\r\n"}, "", 0},
      {"an interim 100 Continue first", {"HTTP/1.1 100 Continue\r\n\r\n" + std::string(kOk) + "Content-Length: 2\r\n\r\nok"}, "ok", -1},
  };
  for (const BodyCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPeer peer({PeerAnswer{c.pieces}});
    ASSERT_GT(peer.port(), 0);
    WebSession session(peer.Url("/dir/doc.txt"));
    // Opening succeeds even in the cases that fail, because their headers are whole; the damage
    // lies in the body and shows only in Read.
    ASSERT_EQ(session.OpenGet(), 1);
    int result = 1;
    EXPECT_EQ(ReadBody(session, result), c.body);
    EXPECT_EQ(result, c.result);
    // Starts at a value other than 0, so the check below proves that Read itself set the count.
    int count = 7;
    char byte;
    // After the end (or a failure) it stays so.
    EXPECT_EQ(session.Read(&byte, 1, count), c.result);
    EXPECT_EQ(count, 0);
  }
}

TEST_F(ScriptedSessionTest, RequestLineAndHostCarryThePathAndPort) {
  ScriptedPeer peer({PeerAnswer{{std::string(kOk) + "Content-Length: 0\r\n\r\n"}}});
  WebSession session(peer.Url("/dir/doc.txt"));
  ASSERT_EQ(session.OpenGet(), 1);
  std::string request = peer.Request();
  EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /dir/doc.txt HTTP/1.1");
  // The port differs from run to run, so the expected field is built from the peer. The line ends
  // on both sides of the pattern make it match a whole header line, not a part of one.
  EXPECT_NE(request.find("\r\nHost: 127.0.0.1:" + std::to_string(peer.port()) + "\r\n"), std::string::npos) << request;
  EXPECT_NE(request.find("\r\nConnection: close\r\n"), std::string::npos);
}

// The 401 carries a length, a location and a lock token, and the 200 has none of them. The -1 and
// the empty strings therefore show that nothing of the first answer survives into the second.
TEST_F(ScriptedSessionTest, A401WithLengthThenAChunked200IsReadWholeWithFreshFields) {
  int asked = 0;
  Credentials::SetSource(std::make_unique<CountingSource>("u", "p", asked));
  ScriptedPeer peer({PeerAnswer{{"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"a\"\r\n"
                                 "Content-Length: 10\r\nLocation: /elsewhere\r\n"
                                 "Lock-Token: <old>\r\n\r\n0123456789"}},
                     PeerAnswer{{"HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nabcd\r\n0\r\n\r\n"}}});
  WebSession session(peer.Url("/area/doc"));
  ASSERT_EQ(session.OpenGet(), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(session.response().status, "200");
  EXPECT_EQ(session.response().content_length, -1);
  EXPECT_EQ(session.response().location, "");
  EXPECT_EQ(session.response().lock_token, "");
  int result = 1;
  EXPECT_EQ(ReadBody(session, result), "abcd");
  EXPECT_EQ(result, -1);
  // Each call to Request yields the next request: the first went out without credentials, the
  // second carries them. Basic sends the base64 form of user:password, here "u:p".
  EXPECT_EQ(peer.Request().find("Authorization"), std::string::npos);
  EXPECT_NE(peer.Request().find("\r\nAuthorization: Basic dTpw\r\n"), std::string::npos);
}

TEST_F(ScriptedSessionTest, ThreeRefusalsAskThreeTimesAndFail) {
  int asked = 0;
  Credentials::SetSource(std::make_unique<CountingSource>("u", "wrong", asked));
  const PeerAnswer refusal{
      {"HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"a\"\r\nContent-Length: 0\r\n\r\n"}};
  ScriptedPeer peer({refusal, refusal, refusal});
  WebSession session(peer.Url("/area/doc"));
  EXPECT_EQ(session.OpenGet(), 0);
  // One question per refusal, the third included, after which the session gives up.
  EXPECT_EQ(asked, 3);
  // The status shows that the last refusal ended the request, not a lost connection.
  EXPECT_EQ(session.response().status, "401");
}

TEST_F(ScriptedSessionTest, BrokenAnswersFailTheRequest) {
  struct Case {
    const char* what;
    std::string answer;
  };
  const std::vector<Case> cases = {
      {"a header line of 1 MiB", std::string(kOk) + "X-Long: " + std::string(1 << 20, 'a') + "\r\n\r\n"},
      {"a header of more than 1 MiB", std::string(kOk) + [] {
         std::string lines;
         // 40 lines of 30000 bytes come to over 1,200,000, past the 1,048,576 of 1 MiB, while each
         // line alone stays far below it. This checks the limit on the header as a whole, apart
         // from the one on a single line.
         for (int i = 0; i < 40; ++i) lines += "X-Part: " + std::string(30000, 'b') + "\r\n";
         return lines;
       }() + "\r\n"},
      {"closed before the status line", ""},
      {"closed inside the header", std::string(kOk) + "Content-Length: 4\r\n"},
      {"a Content-Length that is no number", std::string(kOk) + "Content-Length: 12abc\r\n\r\n"},
      {"an unexpected status", "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedPeer peer({PeerAnswer{{c.answer}}});
    WebSession session(peer.Url("/doc"));
    EXPECT_EQ(session.OpenGet(), 0);
  }
}

TEST_F(ScriptedSessionTest, ASilentPeerFailsAfterTheTimeOut) {
  net_SetTimeout(1);
  {
    // The header arrives whole, so opening succeeds; then 3 of the 10 announced bytes come and the
    // wait for the rest runs out inside Read.
    ScriptedPeer peer({PeerAnswer{{std::string(kOk) + "Content-Length: 10\r\n\r\nabc"}, true}});
    WebSession session(peer.Url("/doc"));
    ASSERT_EQ(session.OpenGet(), 1);
    int result = 1;
    EXPECT_EQ(ReadBody(session, result), "abc");
    EXPECT_EQ(result, 0);
  }
  {
    // Not even a status line arrives here, so the time-out already strikes in OpenGet.
    ScriptedPeer peer({PeerAnswer{{}, true}});
    WebSession session(peer.Url("/doc"));
    EXPECT_EQ(session.OpenGet(), 0);
  }
}

TEST_F(ScriptedSessionTest, AnUnreachableOrBadUrlFailsWithoutRetrying) {
  int asked = 0;
  Credentials::SetSource(std::make_unique<CountingSource>("u", "p", asked));
  // A listening socket that is closed again: its port refuses connections.
  int port = 0;
  {
    Socket probe;
    ASSERT_EQ(probe.Create(), 0);
    // Port 0 lets the system pick a free port, which LocalPort reports. The inner scope ends the
    // probe before the session tries that port.
    ASSERT_EQ(probe.Bind("127.0.0.1", 0), 0);
    port = probe.LocalPort();
  }
  WebSession refused("http://127.0.0.1:" + std::to_string(port) + "/doc");
  EXPECT_EQ(refused.OpenGet(), 0);
  // Has no host, and its port is above 65535, the highest there is.
  WebSession bad("http://:99999/doc");
  EXPECT_EQ(bad.OpenGet(), 0);
  // Covers both URLs: a failure without a 401 must not lead to a question for credentials.
  EXPECT_EQ(asked, 0);
}

// A slow link that still drains is no stalled one: the peer takes the body
// of a PUT in small pieces, longer in all than the idle time, and answers
// once it has it all. The bytes still queued in the kernel, which the send
// counted as gone, are the ones the wait is for.
TEST_F(ScriptedSessionTest, APutOverASlowLinkThatStillDrainsGoesThrough) {
  webtest::TempDir local;
  const std::string file = local.path().string() + "/slow.bin";
  // 3 MiB is 3,145,728 bytes. Taken at most 16384 at a time, that is at least 192 pieces with a
  // pause of 0.02 s after each, so about 3.8 s or more: well over the idle time of 1 s and the 2 s
  // checked below.
  webtest::WriteBytes(file, std::string(3 << 20, 's'));
  // The peer reads up to the blank line, then subtracts the body bytes that came along with the
  // header from the announced length. It prints what is left at the end, so "0" means that nothing
  // was lost.
  nettest::PythonPeer peer(std::string(nettest::kServe) +
                           "c.settimeout(30)\n"
                           "req = b''\n"
                           "while b'\\r\\n\\r\\n' not in req: req += c.recv(4096)\n"
                           "head, _, got = req.partition(b'\\r\\n\\r\\n')\n"
                           "left = int(head.lower().split(b'content-length:')[1].split(b'\\r\\n')[0]) - len(got)\n"
                           "while left > 0:\n"
                           "    d = c.recv(min(left, 16384))\n"
                           "    if not d: break\n"
                           "    left -= len(d)\n"
                           "    time.sleep(0.02)\n"
                           "c.sendall(b'HTTP/1.1 201 Created\\r\\nContent-Length: 0\\r\\n\\r\\n')\n"
                           "print(left, flush=True)\n"
                           "time.sleep(1)\n");
  int port = peer.Port();
  ASSERT_GT(port, 0);
  HttpSettings::Get().idle_seconds = 1;
  // Far above the time the transfer needs, so only the idle limit could end it early.
  HttpSettings::Get().deadline_seconds = 60;
  WebSession session("http://127.0.0.1:" + std::to_string(port) + "/d/slow.bin");
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(session.Put(file), 1) << session.failure();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_EQ(peer.Line(10000), "0") << "the peer had the whole body";
  EXPECT_GT(took, 2.0) << "the link was not slow enough to need more than the idle time";
}

// An UNLOCK after a stop signal is clean-up held to a few seconds of its
// own: its failure names that bound, not the deadline of an exchange.
TEST_F(ScriptedSessionTest, ACleanUpUnlockNamesItsOwnBound) {
  ScriptedPeer peer({PeerAnswer{{}, true}});
  const std::string url = peer.Url("/d/a.txt");
  // The block runs in a child process, so the signal does not reach the test runner. The scope
  // must exist before the raise, or SIGTERM would end the child by its default action. The result
  // and failure text go to stderr, where the pattern is matched as a regular expression, hence the
  // escaped parentheses.
  EXPECT_EXIT(
      {
        InterruptScope scope;
        std::raise(SIGTERM);
        WebSession session(url);
        session.set_lock_token("opaquelocktoken:1");
        int done = session.Unlock();
        std::fprintf(stderr, "%d: %s\n", done, session.failure().c_str());
        std::_Exit(0);
      },
      ::testing::ExitedWithCode(0), "0: no whole answer within 5 s \\(the bound of a clean-up after a stop request\\)");
}

}  // namespace
