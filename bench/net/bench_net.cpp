// Line reading over loopback: a server thread writes 1,000,000 lines of 80
// bytes (79 and LF); the client reads them with TcpStream::ReadLine, with
// StreamBuffer::ReadLine of a BufferedSocket, and with a plain recv loop
// into 64 KB, the floor the line readers are measured against.
#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <string>
#include <thread>
#include <vector>

#include "base/net/sockets.h"
#include "base/net/stream_buffer.h"
#include "base/net/tcp_stream.h"

namespace {

constexpr int kLines = 1000000;
constexpr int kLineBytes = 80;
constexpr long long kTotal = static_cast<long long>(kLines) * kLineBytes;

// Listens on a free loopback port and serves the lines to one client.
class LineServer {
 public:
  LineServer() {
    listener_.Create();
    listener_.Bind("127.0.0.1", 0);
    listener_.Listen(1);
    port_ = listener_.LocalPort();
    thread_ = std::thread([this] { Serve(); });
  }
  ~LineServer() { thread_.join(); }
  int port() const { return port_; }

 private:
  void Serve() {
    std::unique_ptr<Socket> client = listener_.Accept();
    if (!client) return;
    // 800 lines per block: 64,000 bytes, a whole number of lines.
    std::string block;
    for (int i = 0; i < 800; ++i) block += std::string(kLineBytes - 1, static_cast<char>('a' + i % 26)) + "\n";
    StreamBuffer out;
    out.SetTransport(client.get());
    for (int sent = 0; sent < kLines; sent += 800) out.WriteAll(block.data(), static_cast<int>(block.size()));
    client->Shutdown(SHUT_WR);
  }

  Socket listener_;
  int port_ = 0;
  std::thread thread_;
};

void BM_RecvFloor(benchmark::State& state) {
  std::vector<char> buffer(65536);
  for (auto _ : state) {
    LineServer server;
    Socket socket;
    socket.Create();
    socket.Connect("127.0.0.1", server.port());
    long long total = 0;
    int got;
    while ((got = static_cast<int>(::recv(socket.handle(), buffer.data(), buffer.size(), 0))) > 0) total += got;
    if (total != kTotal) state.SkipWithError("short read");
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}

void BM_TcpStreamReadLine(benchmark::State& state) {
  for (auto _ : state) {
    LineServer server;
    TcpStream stream;
    stream.Create("127.0.0.1", server.port());
    stream.Connect();
    std::string line;
    int length = 0;
    int lines = 0;
    while (stream.ReadLine(line, length) == 1) ++lines;
    if (lines != kLines) state.SkipWithError("lines lost");
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}

void BM_StreamBufferReadLine(benchmark::State& state) {
  for (auto _ : state) {
    LineServer server;
    BufferedSocket socket;
    socket.Create();
    socket.ConnectText("127.0.0.1:" + std::to_string(server.port()));
    char line[256];
    int lines = 0;
    while (socket.ReadLine(line, sizeof line)) ++lines;
    if (lines != kLines) state.SkipWithError("lines lost");
  }
  state.SetBytesProcessed(state.iterations() * kTotal);
}

BENCHMARK(BM_RecvFloor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TcpStreamReadLine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamBufferReadLine)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
