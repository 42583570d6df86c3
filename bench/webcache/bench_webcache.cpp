// GETs into the page cache: N documents of 4 kB from Apache, each round into
// an empty cache (every document fetched and listed anew), beside one curl
// run writing the same documents to files. The time per round should grow
// with N and stay near curl's: a GET appends one index line instead of
// rewriting the index.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/sys/proc/sys_process.h"
#include "web/http_settings.h"
#include "web/tests/apache/apache_server.h"
#include "web/web_cache.h"
#include "web/web_session.h"

namespace {

constexpr int kMostDocuments = 1000;

webtest::ApacheServer& Server() {
  static std::unique_ptr<webtest::ApacheServer> server = [] {
    auto started = std::make_unique<webtest::ApacheServer>();
    if (!started->ok()) std::abort();
    std::filesystem::create_directories(started->root() / "htdocs/many");
    std::string body(4096, 'd');
    for (int i = 0; i < kMostDocuments; ++i)
      std::ofstream(started->root() / ("htdocs/many/doc" + std::to_string(i) + ".txt"), std::ios::binary) << body;
    return started;
  }();
  return *server;
}

std::string DocumentUrl(int i) { return Server().Url("/many/doc" + std::to_string(i) + ".txt"); }

void BM_CacheGets(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Server();
  HttpSettings::Init();
  doctest::TempDir home;
  for (auto _ : state) {
    state.PauseTiming();
    WebCache::Get().Reset();
    std::filesystem::remove_all(home.path() / "cache");
    WebCache::Get().Init(home.path().string(), 1);
    state.ResumeTiming();
    for (int i = 0; i < count; ++i) {
      std::string local;
      if (WebSession(DocumentUrl(i)).Get(local) != 1) state.SkipWithError("GET failed");
    }
  }
  WebCache::Get().Reset();
  state.counters["seconds_per_get"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_CacheGets)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_CurlGets(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Server();
  doctest::TempDir out;
  std::vector<std::string> args = {"curl", "-s", "-H", "Connection: close"};
  for (int i = 0; i < count; ++i) {
    args.push_back("-o");
    args.push_back(out.File("doc" + std::to_string(i) + ".txt"));
    args.push_back(DocumentUrl(i));
  }
  for (auto _ : state) {
    int status = -1;
    if (sys_RunProgram(args, status) != 0 || status != 0) state.SkipWithError("curl failed");
  }
  state.counters["seconds_per_get"] =
      benchmark::Counter(static_cast<double>(count), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_CurlGets)->Arg(250)->Arg(500)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
