// The cost of a query with a string pattern: every document version of a
// generated store of 10,000 documents is matched and its stored file read.
// The floor is grep -rliF of the same text over the same store files; the
// query should stay within twice its time.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/db/cil_files.h"
#include "base/sys/sys_env.h"
#include "base/sys/proc/sys_process.h"
#include "objects/model/query_patterns.h"

namespace {

constexpr int kProducts = 10;
constexpr int kDocuments = 1000;  // per product
constexpr char kNeedle[] = "needle of the haystack";

// Products prod0..prod9, each with version 1.0 of 1,000 documents, one in
// a hundred holding the text. Removed at exit.
class Store {
 public:
  Store() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvqueryXXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    std::string base = cil_FormatHeader() + "\r\n";
    std::string filler;
    for (int line = 0; line < 40; ++line) filler += "A line of ordinary text in a chapter of the manual.\r\n";
    for (int p = 0; p < kProducts; ++p) {
      const std::string name = "prod" + std::to_string(p);
      base += "%" + name + " " + root_ + " 1.0 \r\n";
      std::string cil = cil_FormatHeader() + "\r\n+w--1.0\r\n";
      const std::string dir = root_ + "/r" + name;
      std::filesystem::create_directories(dir);
      for (int d = 0; d < kDocuments; ++d) {
        char document[32];
        std::snprintf(document, sizeof document, "doc%04d", d);
        cil += "$" + std::string(document) + ".txt;1--" + std::to_string(d + 1) + "\r\n";
        std::ofstream(dir + "/" + document + "." + std::to_string(d + 1), std::ios::binary)
            << filler << (d % 100 == 0 ? std::string(kNeedle) + "\r\n" : std::string());
      }
      std::ofstream(dir + "/cil.cil", std::ios::binary) << cil;
    }
    std::ofstream(root_ + "/cilbase.cil", std::ios::binary) << base;
    env_Set("CILBASE", root_ + "/cilbase.cil");
  }
  ~Store() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

Store& TheStore() {
  static Store store;
  return store;
}

void BM_QueryStringPattern(benchmark::State& state) {
  TheStore();
  QueryPatterns query;
  query.SetVersionPattern("1.0");
  query.SetStringPattern(kNeedle);
  std::vector<std::string> found;
  for (auto _ : state) {
    if (query.Run(0, 0, 0, found) != 0 || found.size() != kProducts * kDocuments / 100) {
      state.SkipWithError("wrong result");
      break;
    }
  }
  state.counters["hits"] = static_cast<double>(found.size());
}
BENCHMARK(BM_QueryStringPattern)->Unit(benchmark::kMillisecond);

void BM_GrepFloor(benchmark::State& state) {
  const std::string root = TheStore().Root();
  for (auto _ : state) {
    int status = 0;
    std::string output;
    if (sys_RunProgram({"grep", "-rliF", kNeedle, root}, status, &output) != 0) {
      state.SkipWithError("grep did not run");
      break;
    }
  }
}
BENCHMARK(BM_GrepFloor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
