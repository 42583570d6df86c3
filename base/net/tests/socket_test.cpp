// Sockets and the buffered socket stream against a python3 peer on loopback.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/net/sockets.h"
#include "base/net/stream_buffer.h"
#include "base/net/tests/python_peer.h"

namespace {

using nettest::kServe;
using nettest::PythonPeer;

std::string Loopback(int port) { return "127.0.0.1:" + std::to_string(port); }

// The default port 6666 is added only when the text holds no ':' at all. "h:" already has its
// colon, so it stays as it is with an empty port, while the empty text becomes ":6666". source()
// still gives the text exactly as it was passed in.
TEST(ServerAddressTest, DefaultPortOnlyWhenNoneIsGiven) {
  struct Case {
    const char* text;
    const char* address;
  };
  const Case cases[] = {{"host", "host:6666"}, {"host:7000", "host:7000"}, {"", ":6666"}, {"h:", "h:"}};
  for (const Case& c : cases) {
    ServerAddress address(c.text);
    EXPECT_EQ(address.text(), c.address) << c.text;
    EXPECT_EQ(address.source(), c.text);
  }
}

TEST(SocketTest, UseCountKeepsTheNetworkWhileAnyUserIsLeft) {
  // The exact counts below need a known start, so whatever earlier tests left is cleared first.
  net_ResetForTests();
  sock_Startup();
  sock_Startup();
  sock_Cleanup();
  EXPECT_EQ(sock_UseCount(), 1);
  {
    // Create takes a use of its own, which raises the count from 1 to 2; the end of the block
    // destroys the socket and gives that use back.
    Socket socket;
    ASSERT_EQ(socket.Create(), 0);
    EXPECT_EQ(sock_UseCount(), 2);
  }
  EXPECT_EQ(sock_UseCount(), 1);
  sock_Cleanup();
  sock_Cleanup();  // one too many leaves the count at 0
  EXPECT_EQ(sock_UseCount(), 0);
}

TEST(SocketTest, RefusedAddressesAnswerMinusOne) {
  Socket socket;
  ASSERT_EQ(socket.Create(), 0);
  EXPECT_EQ(socket.ConnectText("127.0.0.1"), -1);  // no ':'
  // A text without ':' is refused before host and port are stored, so the port still has its
  // initial -1.
  EXPECT_EQ(socket.port(), -1) << "nothing was touched";
  // The top-level name "invalid" is reserved and never resolves, so the lookup fails on every
  // machine.
  EXPECT_EQ(socket.ConnectText("no-such-host.invalid:80"), -1);
  EXPECT_EQ(socket.Bind("no-such-host.invalid", 0), -1);
  SocketAddress unknown("no-such-host.invalid", 80);
  EXPECT_EQ(unknown.Resolve(), -1);
  // A failed lookup leaves the address at zero, yet Length still answers 16, the size of a
  // sockaddr_in.
  EXPECT_EQ(unknown.Addr()->sin_addr.s_addr, 0u);
  EXPECT_EQ(unknown.Length(), 16);
}

TEST(SocketTest, EchoThroughASocket) {
  PythonPeer peer(std::string(kServe) +
                  "while True:\n"
                  "    d = c.recv(65536)\n"
                  "    if not d: break\n"
                  "    c.sendall(d)\n");
  int port = peer.Port();
  ASSERT_GT(port, 0);
  Socket socket;
  ASSERT_EQ(socket.Create(), 0);
  ASSERT_EQ(socket.ConnectText(Loopback(port)), 0);
  EXPECT_EQ(socket.host(), "127.0.0.1");
  EXPECT_EQ(socket.port(), port);
  const std::string text = "hello, peer";
  ASSERT_EQ(socket.Write(text.data(), static_cast<int>(text.size())), static_cast<int>(text.size()));
  std::string echoed;
  char buffer[64];
  // TCP keeps no message borders, so the 11 bytes may come back in several pieces. The assertion
  // on got also ends the loop when the peer closes or a read fails.
  while (echoed.size() < text.size()) {
    int got = socket.Read(buffer, sizeof buffer);
    ASSERT_GT(got, 0);
    echoed.append(buffer, static_cast<size_t>(got));
  }
  EXPECT_EQ(echoed, text);
  // Only the sending side is closed. The script's recv then returns nothing, its loop breaks and
  // the process ends, which closes the connection and lets the next Read answer 0.
  EXPECT_EQ(socket.Shutdown(SHUT_WR), 0);
  EXPECT_EQ(socket.Read(buffer, sizeof buffer), 0) << "the peer closes after our end";
}

TEST(SocketTest, AcceptGivesAStreamSocketAndFailsWithoutAListener) {
  Socket server;
  ASSERT_EQ(server.Create(), 0);
  // Port 0 lets the system choose a free port, which the client then learns from LocalPort.
  ASSERT_EQ(server.Bind("127.0.0.1", 0), 0);
  ASSERT_EQ(server.Listen(5), 0);
  Socket client;
  ASSERT_EQ(client.Create(), 0);
  // The system completes the connection from the listen queue, so Connect returns before Accept is
  // called and one thread can play both sides.
  ASSERT_EQ(client.Connect("127.0.0.1", server.LocalPort()), 0);
  std::unique_ptr<Socket> accepted = server.Accept();
  ASSERT_NE(accepted, nullptr);
  ASSERT_EQ(client.Send("x", 1), 1);
  char c = 0;
  EXPECT_EQ(accepted->Receive(&c, 1), 1);
  EXPECT_EQ(c, 'x');

  Socket unopened;
  EXPECT_EQ(unopened.Accept(), nullptr);
}

TEST(SocketTest, ReceiveRunsOutOfTimeOnASilentPeer) {
  PythonPeer peer(std::string(kServe) + "time.sleep(30)\n");
  int port = peer.Port();
  ASSERT_GT(port, 0);
  // The limit is in seconds and holds for the whole process, hence the reset at the end of the
  // test.
  net_SetTimeout(1);
  Socket socket;
  ASSERT_EQ(socket.Create(), 0);
  ASSERT_EQ(socket.Connect("127.0.0.1", port), 0);
  char buffer[16];
  auto start = std::chrono::steady_clock::now();
  EXPECT_LT(socket.Receive(buffer, sizeof buffer), 0);
  double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The lower bound leaves some room for timer rounding. The upper one shows that the time-out
  // ended the wait, since the peer stays silent for 30 seconds.
  EXPECT_GE(waited, 0.9);
  EXPECT_LT(waited, 3.0);
  net_ResetForTests();
}

class BufferedSocketTest : public ::testing::Test {
 protected:
  void Connect(PythonPeer& peer) {
    // The script prints its port only after listen, so once Port returns the connect cannot come
    // too early.
    int port = peer.Port();
    ASSERT_GT(port, 0);
    ASSERT_EQ(socket_.Create(), 0);
    ASSERT_EQ(socket_.ConnectText(Loopback(port)), 0);
  }
  // Destroyed after the peer, which is a local of the test body: the python3 process is already
  // killed when this socket writes out what is pending and closes.
  BufferedSocket socket_;
};

TEST_F(BufferedSocketTest, LinesDropCarriageReturnsAndAnUnendedLineIsLost) {
  PythonPeer peer(std::string(kServe) + "c.sendall(b'a\\rb\\nlong line\\nab')\nc.close()\n");
  Connect(peer);
  EXPECT_EQ(socket_.mode(), -1);
  char line[64];
  ASSERT_NE(socket_.ReadLine(line, sizeof line), nullptr);
  // The CR in the middle of "a\rb" is dropped too, not just one before the LF.
  EXPECT_STREQ(line, "ab");
  // Five bytes hold four characters and the terminator, so the first call takes "long" and the
  // next one continues with " line".
  char piece[5];
  ASSERT_NE(socket_.ReadLine(piece, sizeof piece), nullptr);
  EXPECT_STREQ(piece, "long") << "a line longer than the buffer comes in pieces";
  ASSERT_NE(socket_.ReadLine(line, sizeof line), nullptr);
  EXPECT_STREQ(line, " line");
  // The last "ab" has no LF before the peer closes, so the call answers null and those two bytes
  // are gone.
  EXPECT_EQ(socket_.ReadLine(line, sizeof line), nullptr);
  EXPECT_EQ(socket_.AtEnd(), 1);
}

TEST_F(BufferedSocketTest, BytesPutAreWrittenOutWhenTheBufferIsFull) {
  PythonPeer peer(std::string(kServe) +
                  "n = 0\n"
                  "while True:\n"
                  "    d = c.recv(65536)\n"
                  "    if not d: break\n"
                  "    n += len(d)\n"
                  "    print(n, flush=True)\n");
  Connect(peer);
  for (int i = 0; i < 9000; ++i) ASSERT_EQ(socket_.PutByte('0' + i % 10), '0' + i % 10);
  // One full buffer of 8192 bytes has gone out, which leaves 9000 - 8192 = 808.
  EXPECT_EQ(socket_.pending(), 808);
  EXPECT_EQ(peer.Line(5000), "8192");
  ASSERT_EQ(socket_.WriteLine("end"), 0);
  // WriteLine only adds its 4 bytes to the 808 pending; without the flush the peer would not see
  // them yet.
  ASSERT_EQ(socket_.Flush(), 0);
  EXPECT_EQ(socket_.pending(), 0);
  EXPECT_EQ(peer.Line(5000), std::to_string(9000 + 4)) << "pending bytes, the text and one LF in one write";
}

TEST_F(BufferedSocketTest, BlocksMixWithLinesAndAFullSizedReadIsOneReceive) {
  PythonPeer peer(std::string(kServe) + "c.sendall(b'head\\n' + b'x' * 20000)\nc.close()\n");
  Connect(peer);
  char line[16];
  ASSERT_NE(socket_.ReadLine(line, sizeof line), nullptr);
  EXPECT_STREQ(line, "head");
  // Room for the last call as well: it starts at offset 20000 and may ask for 8192 bytes, which
  // ends at 28192.
  std::string body(30000, '\0');
  int total = 0;
  int got = 0;
  // Filling the buffer for the line can also have taken in part of the body, so the first Read may
  // be served from there. A block may be shorter than asked for, so total moves on by what really
  // came.
  while ((got = socket_.Read(body.data() + total, socket_.buffer_size())) > 0) {
    EXPECT_LE(got, socket_.buffer_size());
    total += got;
  }
  // A result of 0 means the peer closed; an error would have given -1 and also ended the loop.
  EXPECT_EQ(got, 0) << "the end of the stream";
  EXPECT_EQ(total, 20000);
  EXPECT_EQ(body.substr(0, total), std::string(20000, 'x'));
}

}  // namespace
