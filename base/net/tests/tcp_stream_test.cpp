// The TCP stream against python3 peers on loopback: accepting with a
// time-out, the peer's close, large and failing writes, silent peers and
// endless lines.
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <vector>

#include "base/net/sockets.h"
#include "base/net/tcp_stream.h"
#include "base/net/tests/python_peer.h"

namespace {

using nettest::kServe;
using nettest::PythonPeer;

double SecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class TcpStreamTest : public ::testing::Test {
 protected:
  // Undoes process-wide settings such as the time-out, even when a failed assertion left the test
  // body early.
  void TearDown() override { net_ResetForTests(); }

  // A client stream connected to the peer.
  void Connect(PythonPeer& peer) {
    int port = peer.Port();
    ASSERT_GT(port, 0);
    // The success values differ: Create answers a handle, which may be any number from 0 up, while
    // Connect answers exactly 1.
    ASSERT_GE(stream_.Create("127.0.0.1", port), 0);
    ASSERT_EQ(stream_.Connect(), 1);
  }

  TcpStream stream_;
};

TEST_F(TcpStreamTest, AcceptWithoutAClientAnswersNullAfterTheWait) {
  ASSERT_GE(stream_.Create(std::nullopt, 0), 0);
  ASSERT_EQ(stream_.Listen(), 1);
  auto start = std::chrono::steady_clock::now();
  // The two arguments add up to 0 * 1000 + 500 = 500 ms. No client knows the port the system
  // chose, so the wait runs out and no stream is made.
  EXPECT_EQ(stream_.Accept(0, 500), nullptr);
  double waited = SecondsSince(start);
  EXPECT_GE(waited, 0.45);
  EXPECT_LE(waited, 2.0);
}

TEST_F(TcpStreamTest, AcceptedStreamKnowsItsPeerAndReadsLines) {
  ASSERT_GE(stream_.Create(std::nullopt, 0), 0);
  ASSERT_EQ(stream_.Listen(), 1);
  // The script needs the port number in its text, so it can only be built after Listen has bound
  // the socket. Its final sleep keeps the connection open, so the reads below meet data and not
  // the peer's close.
  PythonPeer client("import socket, time\n"
                    "c = socket.create_connection(('127.0.0.1', " + std::to_string(stream_.LocalPort()) + "))\n"
                    "c.sendall(b'a\\r\\nsecond\\npartial')\n"
                    "time.sleep(30)\n");
  // The wait bounds a hang of the client's start, not its speed.
  std::unique_ptr<TcpStream> accepted = stream_.Accept(testcause::kStartSeconds, 0);
  ASSERT_NE(accepted, nullptr) << "the python3 client did not connect within " << testcause::kStartSeconds << " s";
  EXPECT_EQ(accepted->peer_address().ToEscaped(), "127.0.0.1");
  std::string text;
  int length = -1;
  ASSERT_EQ(accepted->ReadLine(text, length), 1);
  EXPECT_EQ(text, "a");
  EXPECT_EQ(length, 1);
  ASSERT_EQ(accepted->ReadLine(text, length), 1);
  EXPECT_EQ(text, "second");
  // What ReadLine read ahead comes first to a block read.
  char buffer[32];
  int count = 0;
  ASSERT_EQ(accepted->Read(buffer, sizeof buffer, count), 1);
  EXPECT_EQ(std::string(buffer, static_cast<size_t>(count)), "partial");
  // The counter grows only when bytes come from the socket, not again when read-ahead is handed
  // out: 3 for "a" with CR LF, 7 for "second" with LF and 7 for "partial".
  EXPECT_EQ(accepted->bytes_received(), 17u);
}

TEST_F(TcpStreamTest, PeerCloseAnswersMinusOnceThenZero) {
  PythonPeer peer(std::string(kServe) + "c.sendall(b'hi')\nc.close()\ntime.sleep(30)\n");
  Connect(peer);
  char buffer[16];
  int count = -1;
  ASSERT_EQ(stream_.Receive(buffer, sizeof buffer, count), 1);
  EXPECT_EQ(count, 2);
  // The receive of 0 bytes sets the end flag and shuts the stream down, which is why the handle is
  // -1 afterwards and later calls answer 0 without touching a socket.
  EXPECT_EQ(stream_.Receive(buffer, sizeof buffer, count), -1);
  EXPECT_EQ(count, 0);
  EXPECT_TRUE(stream_.at_end());
  EXPECT_EQ(stream_.handle(), -1);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(stream_.Receive(buffer, sizeof buffer, count), 0);
  EXPECT_EQ(stream_.Send("x", 1), 0);
}

TEST_F(TcpStreamTest, FiftyMegabytesReachASlowReaderWhole) {
  // The reader checks every byte against the pattern and sleeps between
  // reads, so the sender meets full socket buffers and partial sends.
  PythonPeer peer(std::string(kServe) +
                  "pattern = bytes(range(251)) * 300\n"
                  "n = 0\n"
                  "ok = True\n"
                  "while True:\n"
                  "    d = c.recv(65536)\n"
                  "    if not d: break\n"
                  "    o = n % 251\n"
                  "    ok = ok and d == pattern[o:o + len(d)]\n"
                  "    n += len(d)\n"
                  "    time.sleep(0.0005)\n"
                  "print(('ok' if ok else 'bad'), n, flush=True)\n");
  Connect(peer);
  const int kChunk = 1 << 20;
  // The 251 extra bytes let a chunk start at any offset from 0 to 250 and still have kChunk bytes
  // after it.
  std::vector<char> chunk(kChunk + 251);
  for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i % 251);
  size_t sent = 0;
  for (int i = 0; i < 50; ++i) {
    // Starting at sent % 251 continues the pattern across chunks. 1048576 % 251 is 149, so the
    // second chunk begins at offset 149; since 251 does not divide the chunk size, a lost or
    // repeated chunk would show up as a mismatch.
    ASSERT_EQ(stream_.Write(chunk.data() + sent % 251, kChunk), 1) << "chunk " << i;
    sent += kChunk;
  }
  EXPECT_EQ(stream_.bytes_sent(), 50u << 20);
  // Closing our side ends the script's recv loop; only then does it print its verdict and the
  // total.
  stream_.Shutdown();
  EXPECT_EQ(peer.Line(60000), "ok " + std::to_string(50 << 20));
}

TEST_F(TcpStreamTest, PeerClosingWhileWeWriteLeavesTheProcessAlive) {
  // The default action of SIGPIPE would end the test program here. The
  // peer resets the connection once our first bytes arrive.
  struct sigaction current {};
  ASSERT_EQ(sigaction(SIGPIPE, nullptr, &current), 0);
  // With SIGPIPE already ignored or handled, the test would pass without proving anything about
  // the send.
  ASSERT_EQ(current.sa_handler, SIG_DFL);
  PythonPeer peer(std::string(kServe) +
                  "import struct\n"
                  "c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack('ii', 1, 0))\n"
                  "c.recv(1)\n"
                  "c.close()\n"
                  "time.sleep(30)\n");
  Connect(peer);
  std::vector<char> block(1 << 16, 'z');
  int result = 1;
  // The first writes may succeed, as the system accepts bytes before it learns of the reset. The
  // loop therefore goes on until one fails, for at most 1000 blocks of 64 KiB.
  for (int i = 0; i < 1000 && result == 1; ++i) result = stream_.Write(block.data(), static_cast<int>(block.size()));
  EXPECT_EQ(result, 0);
  EXPECT_EQ(stream_.handle(), -1);
}

TEST_F(TcpStreamTest, SilentPeerFailsReceiveAfterTheTimeOut) {
  PythonPeer peer(std::string(kServe) + "time.sleep(30)\n");
  // Set before connecting, as Connect and Receive both read this limit when they are called.
  net_SetTimeout(1);
  Connect(peer);
  char buffer[16];
  int count = -1;
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(stream_.Receive(buffer, sizeof buffer, count), 0);
  double waited = SecondsSince(start);
  EXPECT_GE(waited, 0.9);
  EXPECT_LT(waited, 3.0);
  EXPECT_EQ(stream_.handle(), -1);
  // A time-out closes the handle like any receive error and answers 0, but it does not set the end
  // flag, so it stays distinct from the peer's close.
  EXPECT_FALSE(stream_.at_end());
}

TEST_F(TcpStreamTest, EndlessLineStopsAtTheLimit) {
  // Twice kMaxLine without a single LF, so the limit must be what ends the line.
  PythonPeer peer(std::string(kServe) + "c.sendall(b'x' * (2 << 20))\ntime.sleep(30)\n");
  Connect(peer);
  std::string text;
  int length = 0;
  EXPECT_EQ(stream_.ReadLine(text, length), 0);
  EXPECT_EQ(text.size(), TcpStream::kMaxLine);
  EXPECT_EQ(length, static_cast<int>(TcpStream::kMaxLine));
  // The size alone would not show how much memory is held; the capacity must stay bounded too.
  EXPECT_LT(text.capacity(), 2 * TcpStream::kMaxLine);
  EXPECT_EQ(text.find_first_not_of('x'), std::string::npos);
}

TEST_F(TcpStreamTest, WriteLineSendsTheEscapedFormAndCrLf) {
  PythonPeer peer(std::string(kServe) +
                  "d = b''\n"
                  "while not d.endswith(b'\\n'):\n"
                  "    d += c.recv(100)\n"
                  "print(d.hex(), flush=True)\n");
  Connect(peer);
  WString text("caf\xe9");
  ASSERT_EQ(stream_.WriteLine(text), 1);
  // The byte e9 goes out as it is, not as a two-byte UTF-8 sequence, followed by 0d 0a: 4 + 2 = 6
  // bytes.
  EXPECT_EQ(peer.Line(5000), "636166e90d0a");
  EXPECT_EQ(stream_.bytes_sent(), 6u);
}

TEST_F(TcpStreamTest, ConnectRefusesBadAddressesWithoutConnecting) {
  // One case for each refusal in Connect: a leading digit selects the dotted form, where 999 is
  // out of range; the second is a name whose lookup fails; the third has no host at all.
  for (const auto& host : {std::optional<std::string_view>("999.1.1.1"),
                           std::optional<std::string_view>("no-such-host.invalid"),
                           std::optional<std::string_view>()}) {
    TcpStream stream;
    // Create does not check the host, so it succeeds in all three cases and the refusal comes from
    // Connect.
    ASSERT_GE(stream.Create(host, 80), 0);
    EXPECT_EQ(stream.Connect(), -1) << host.value_or("(none)");
  }
  EXPECT_EQ(WinsockGuard::Start(), 1);
}

}  // namespace
