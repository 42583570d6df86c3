// What the comparison commands cost against loading the product they read:
// cmd_CompareVersions on two versions of 100,000 entries each (a tenth of
// them changed, some in conflict) and show matrix of 46 versions of 5,000
// entries, each measured beside CilModel::Open of the same product.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/sys/sys_env.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/cil/cil_model.h"
#include "engine/commands/compare.h"
#include "engine/commands/show_handlers.h"

namespace {

constexpr int kCompareEntries = 100000;
constexpr int kMatrixVersions = 46;
constexpr int kMatrixEntries = 5000;

std::string Name(int i) {
  // Zero-padded names keep the file in the model's entry order.
  char name[32];
  std::snprintf(name, sizeof name, "chapter%06d.txt", i);
  return name;
}

struct Store {
  std::string root;

  Store() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvbenchXXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern + "/";
    env_Set("CILBASE", root + "cilbase.cil");
    std::ofstream(root + "cilbase.cil", std::ios::binary)
        << "!Kivrasto=3,group\r\n%big " << root << " V1 \r\n%mx " << root << " n46 \r\n";

    // V1 on line w and V2 on line b, both made from J.
    std::filesystem::create_directories(root + "rbig");
    std::ofstream big(root + "rbig/cil.cil", std::ios::binary);
    big << "!Kivrasto=3,group\r\n";
    big << "+w-J-V1\r\n";
    for (int i = 0; i < kCompareEntries; ++i) {
      const int number = i % 10 == 0 ? 3 : 2;  // a tenth changed
      big << "$" << Name(i) << ";" << number << (i % 100 == 0 ? "-2B-" : "--") << i << "\r\n";
    }
    big << "+b-J-V2\r\n";
    for (int i = 0; i < kCompareEntries; ++i) {
      big << "$" << Name(i) << ";" << (i % 100 == 0 ? "1-2C-" : "2--") << i << "\r\n";
    }
    big << "+w--J\r\n";
    for (int i = 0; i < kCompareEntries; ++i) big << "$" << Name(i) << ";2--" << i << "\r\n";

    std::filesystem::create_directories(root + "rmx");
    std::ofstream mx(root + "rmx/cil.cil", std::ios::binary);
    mx << "!Kivrasto=3,group\r\n";
    for (int v = kMatrixVersions; v >= 1; --v) {
      mx << "+w-" << (v > 1 ? "n" + std::to_string(v - 1) : "") << "-n" << v << "\r\n";
      for (int i = 0; i < kMatrixEntries; ++i) {
        if ((i + v) % 17 == 0) continue;  // some versions lack some documents
        mx << "$" << Name(i) << ";" << v << "--" << i << "\r\n";
      }
    }
  }
  ~Store() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
};

Store& TheStore() {
  static Store store;
  return store;
}

void Load(benchmark::State& state, const char* product) {
  TheStore();
  for (auto _ : state) {
    CilModel model;
    if (model.Open(product) != 0) {
      state.SkipWithError("load failed");
      break;
    }
  }
}

void BM_LoadCompared(benchmark::State& state) { Load(state, "big"); }
BENCHMARK(BM_LoadCompared)->Unit(benchmark::kMillisecond);

void BM_CompareVersions(benchmark::State& state) {
  TheStore();
  for (auto _ : state) {
    CompareSets sets;
    if (cmd_CompareVersions("bench", "big", "V1", "V2", sets, true) != 0 ||
        sets[kChangedDocuments].Count() == 0 || sets[kConflictingDocuments].Count() == 0) {
      state.SkipWithError("comparison failed");
      break;
    }
  }
}
BENCHMARK(BM_CompareVersions)->Unit(benchmark::kMillisecond);

void BM_LoadMatrix(benchmark::State& state) { Load(state, "mx"); }
BENCHMARK(BM_LoadMatrix)->Unit(benchmark::kMillisecond);

void BM_ShowMatrix(benchmark::State& state) {
  TheStore();
  SilenceScope quiet(SilenceScope::What::kLines);
  for (auto _ : state) {
    if (cmd_ShowMatrixHandler({"mx"}, "show matrix") != 0) {
      state.SkipWithError("show matrix failed");
      break;
    }
  }
}
BENCHMARK(BM_ShowMatrix)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
