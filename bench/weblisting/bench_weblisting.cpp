// A folder of 50,000 members on Apache's WebDAV area listed through the web
// document source, each round with a fresh source. The counters give the
// answer's size (the same PROPFIND of depth 1, by curl) and the most memory the
// listing added to the process (its resident peak above what it held
// before), so that the two can be compared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "base/doc/doc_handle.h"
#include "base/doc/web_connection.h"
#include "base/net/sockets.h"
#include "web/dav_connection.h"
#include "web/http_settings.h"
#include "web/tests/apache/apache_server.h"

namespace {

constexpr int kMembers = 50000;

webtest::ApacheServer& Server() {
  static std::unique_ptr<webtest::ApacheServer> server = [] {
    auto started = std::make_unique<webtest::ApacheServer>(webtest::kDavArea);
    if (!started->ok()) std::abort();
    std::filesystem::path folder = started->root() / "htdocs/dav/big";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < kMembers; ++i) std::ofstream(folder / ("member-" + std::to_string(i) + ".txt"));
    webtest::HandToNobody(folder);
    return started;
  }();
  return *server;
}

// A field of /proc/self/status in kB ("VmHWM", "VmRSS").
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + key.size());
  return -1;
}

std::size_t AnswerBytes(const std::string& url) {
  std::string command = "curl -s -X PROPFIND -H 'Depth: 1' -H 'Content-Type: text/xml' --data-binary "
                        "'<?xml version=\"1.0\"?><propfind xmlns=\"DAV:\"><prop><displayname/><href/><name/>"
                        "<iscollection/><resourcetype/></prop></propfind>' '" + url + "' | wc -c";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return 0;
  unsigned long long bytes = 0;
  if (std::fscanf(pipe, "%llu", &bytes) != 1) bytes = 0;
  ::pclose(pipe);
  return static_cast<std::size_t>(bytes);
}

void BM_ListFiftyThousandMembers(benchmark::State& state) {
  webtest::ApacheServer& server = Server();
  HttpSettings::Init();
  WebConnectionFactoryScope scope(web_NewSessionConnection);
  long added_kb = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // The resident peak starts again from what is resident now.
    std::ofstream("/proc/self/clear_refs") << "5";
    long before = StatusKb("VmRSS");
    state.ResumeTiming();
    auto listing = doc_Open(server.Url("/dav/big/*"));
    std::string path;
    if (!listing || listing->source().GetPath(path) != 0) state.SkipWithError("listing failed");
    listing.reset();
    state.PauseTiming();
    added_kb = std::max(added_kb, StatusKb("VmHWM") - before);
    state.ResumeTiming();
  }
  state.counters["answer_MB"] = static_cast<double>(AnswerBytes(server.Url("/dav/big/"))) / 1e6;
  state.counters["peak_added_MB"] = static_cast<double>(added_kb) * 1024 / 1e6;
  net_ResetForTests();
}
BENCHMARK(BM_ListFiftyThousandMembers)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
