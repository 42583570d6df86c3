// A 200 MB document fetched from Apache into the page cache (each round a
// fresh fetch: the old entry and its file are removed first), beside curl
// fetching it into a file.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "base/sys/proc/sys_process.h"
#include "web/http_settings.h"
#include "web/tests/apache/apache_server.h"
#include "web/web_cache.h"
#include "web/web_session.h"

namespace {

// 200 * 1,048,576 = 209,715,200 bytes. The fill loop in Server() writes whole 1 MiB blocks, so
// this must stay a multiple of 1 MiB or the document comes out larger than the size reported.
constexpr std::int64_t kSize = 200LL * 1024 * 1024;

// Started on the first call and shared by both benchmarks. The stream closes as the lambda
// returns, so the document is completely written out before a caller can ask for it.
webtest::ApacheServer& Server() {
  static std::unique_ptr<webtest::ApacheServer> server = [] {
    auto started = std::make_unique<webtest::ApacheServer>();
    if (!started->ok()) std::abort();
    std::ofstream out(started->root() / "htdocs/big.bin", std::ios::binary);
    std::string block(1 << 20, 'b');
    for (std::int64_t written = 0; written < kSize; written += static_cast<std::int64_t>(block.size()))
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
    return started;
  }();
  return *server;
}

void BM_WebSessionGet(benchmark::State& state) {
  webtest::ApacheServer& server = Server();
  HttpSettings::Init();
  doctest::TempDir home;
  WebCache::Get().Init(home.path().string(), 1);
  std::string url = server.Url("/big.bin");
  for (auto _ : state) {
    state.PauseTiming();
    WebCache::Get().Remove(url);
    state.ResumeTiming();
    std::string local;
    if (WebSession(url).Get(local) != 1) state.SkipWithError("GET failed");
  }
  // The cache outlives this function but home does not, so the entry is removed and the cache
  // reset while home still exists.
  WebCache::Get().Remove(url);
  WebCache::Get().Reset();
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_WebSessionGet)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_CurlGet(benchmark::State& state) {
  webtest::ApacheServer& server = Server();
  doctest::TempDir out;
  for (auto _ : state) {
    // Starting at -1 makes a run that never sets the status count as failed. Each round writes
    // over the same big.bin, and starting the curl process is part of the round.
    int status = -1;
    if (sys_RunProgram({"curl", "-s", "-o", out.File("big.bin"), server.Url("/big.bin")}, status) != 0 || status != 0)
      state.SkipWithError("curl failed");
  }
  state.SetBytesProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_CurlGet)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
