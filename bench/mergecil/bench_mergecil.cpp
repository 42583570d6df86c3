// What merge cil costs against the least any change of the product's main
// cil file costs, loading and saving it: HERE holds 200 released versions
// of 500 entries, THERE the same and 20 released versions more, each of
// which changes 25 documents. Every run starts from HERE's original file.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "base/text/textset.h"
#include "engine/cil/cil_model.h"
#include "engine/commands/merge.h"
#include "engine/cil/product_checks.h"

namespace {

constexpr int kHereVersions = 200;
constexpr int kThereVersions = 220;
constexpr int kEntries = 500;
constexpr int kChangedEvery = 20;  // version v changes the documents i with i % 20 == v % 20

std::string Name(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "chapter%04d.txt", i);
  return name;
}

// The main cil text of the first `versions` versions, newest first.
std::string CilText(int versions) {
  std::vector<std::string> blocks;
  std::vector<int> number(kEntries, 0);
  for (int v = 1; v <= versions; ++v) {
    std::string block = "+w-" + (v > 1 ? "v" + std::to_string(v - 1) : std::string()) + "-v" + std::to_string(v) + "\r\n";
    for (int i = 0; i < kEntries; ++i) {
      if (v == 1 || i % kChangedEvery == v % kChangedEvery) ++number[static_cast<size_t>(i)];
      const std::string n = std::to_string(number[static_cast<size_t>(i)]);
      block += "$" + Name(i) + ";" + n + "--" + n + "\r\n";
    }
    blocks.push_back(std::move(block));
  }
  std::string text = "!Kivrasto=3,group\r\n";
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block) text += *block;
  return text;
}

struct Store {
  std::string root;
  std::string here;
  std::string there_path;

  Store() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvbenchXXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern + "/";
    env_Set("CILBASE", root + "cilbase.cil");
    std::ofstream(root + "cilbase.cil", std::ios::binary) << "!Kivrasto=3,group\r\n%big " << root << " v200 \r\n";
    std::filesystem::create_directories(root + "rbig");
    here = CilText(kHereVersions);
    there_path = root + "there.cil";
    std::ofstream(there_path, std::ios::binary) << CilText(kThereVersions);
    Restore();
  }
  ~Store() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  void Restore() const { std::ofstream(root + "rbig/cil.cil", std::ios::binary | std::ios::trunc) << here; }
};

Store& TheStore() {
  static Store store;
  return store;
}

void BM_LoadAndSave(benchmark::State& state) {
  Store& store = TheStore();
  for (auto _ : state) {
    state.PauseTiming();
    store.Restore();
    state.ResumeTiming();
    CilModel model;
    if (model.Open("big") != 0 || SaveCil(model, "bench") != 0) {
      state.SkipWithError("load or save failed");
      break;
    }
  }
}
BENCHMARK(BM_LoadAndSave)->Unit(benchmark::kMillisecond);

void BM_MergeCil(benchmark::State& state) {
  Store& store = TheStore();
  SilenceScope quiet(SilenceScope::What::kLines);
  for (auto _ : state) {
    state.PauseTiming();
    store.Restore();
    state.ResumeTiming();
    if (cmd_MergeCil("big", store.there_path, TextSet(), "merge cil") != 0) {
      state.SkipWithError("merge failed");
      break;
    }
  }
}
BENCHMARK(BM_MergeCil)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
