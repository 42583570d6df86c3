// The cost of reading the product database through the cursor: every
// product of the base file, every version of each, every record of each
// version. Reported as nanoseconds per record for a database of 1,000
// products and for one ten times larger; the figure should stay flat.
// A second case finds products by name through the location cache.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/sys/sys_env.h"

namespace {

constexpr int kVersions = 50;
constexpr int kEntries = 100;

std::string ProductName(int i) {
  char name[32];
  std::snprintf(name, sizeof name, "prod%05d", i);
  return name;
}

// A store of n products in a temporary directory, removed at exit.
class Store {
 public:
  explicit Store(int products) {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvcursorXXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    std::string base = cil_FormatHeader() + "\r\n";
    for (int p = 0; p < products; ++p) {
      std::string name = ProductName(p);
      base += "%" + name + " " + root_ + " 1.0 \r\n";
      std::string file = cil_FormatHeader() + "\r\n";
      for (int v = 0; v < kVersions; ++v) {
        file += "+main--" + std::to_string(v) + ".0\r\n";
        for (int e = 0; e < kEntries; ++e) {
          file += "$chapter" + std::to_string(e) + ".txt;" + std::to_string(v + 1) + "-main-" + std::to_string(e) +
                  "\r\n";
        }
      }
      std::filesystem::create_directories(root_ + "/r" + name);
      std::ofstream(root_ + "/r" + name + "/cil.cil", std::ios::binary) << file;
    }
    base_file_ = root_ + "/cilbase.cil";
    std::ofstream(base_file_, std::ios::binary) << base;
  }
  ~Store() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& BaseFile() const { return base_file_; }

 private:
  std::string root_;
  std::string base_file_;
};

Store& StoreOf(int products) {
  static std::map<int, std::unique_ptr<Store>> stores;
  auto& store = stores[products];
  if (!store) store = std::make_unique<Store>(products);
  env_Set("CILBASE", store->BaseFile());
  return *store;
}

void BM_WalkEveryRecord(benchmark::State& state) {
  StoreOf(static_cast<int>(state.range(0)));
  std::int64_t records = 0;
  for (auto _ : state) {
    CilCursor cursor;
    while (cursor.NextProduct() == 0) {
      ++records;
      while (cursor.NextVersion() == 0) {
        ++records;
        while (cursor.NextEntry() == 0) ++records;
      }
    }
  }
  state.SetItemsProcessed(records);
  state.counters["ns_per_record"] = benchmark::Counter(
      static_cast<double>(records), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_WalkEveryRecord)->Arg(1000)->Arg(10000)->Iterations(1)->Unit(benchmark::kMillisecond);

// Finding each product by name once it is in the location cache: the
// product's file is opened directly, whatever the size of the database.
void BM_FindProductDirect(benchmark::State& state) {
  int products = static_cast<int>(state.range(0));
  StoreOf(products);
  cil_ResetLocationsForTests();
  {
    CilCursor cursor;
    while (cursor.NextProduct() == 0) {
      cil_Locations().Set(cursor.ProductEntry().ProductName(), std::string_view(), cursor.ProductLocation());
    }
  }
  int next = 0;
  for (auto _ : state) {
    CilCursor cursor;
    if (cursor.FindProduct(ProductName(next), true) != 0) state.SkipWithError("not found");
    next = (next + 7919) % products;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindProductDirect)->Arg(1000)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
