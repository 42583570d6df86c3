// The cost of one changing command on a large product: load the product's
// cil file, change one entry, save it through the temporary file (flushed to
// disk) and the rename; measured against copying the same file with cp and
// flushing the copy with sync.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/sys/sys_env.h"
#include "base/text/message.h"
#include "engine/cil/cil_model.h"
#include "engine/cil/cil_model_cache.h"
#include "engine/cil/product_checks.h"

extern char** environ;

namespace {

constexpr int kEntries = 100000;

struct Store {
  std::string root;
  std::string product_file;

  Store() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvbenchXXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern + "/";
    env_Set("CILBASE", root + "cilbase.cil");
    std::ofstream(root + "cilbase.cil", std::ios::binary)
        << "!Kivrasto=3,group\r\n%big " << root << " r1 \r\n";
    std::filesystem::create_directories(root + "rbig");
    product_file = root + "rbig/cil.cil";
    std::ofstream out(product_file, std::ios::binary);
    out << "!Kivrasto=3,group\r\n+w--r1\r\n";
    for (int i = 0; i < kEntries; ++i) {
      // Zero-padded names keep the file in the model's entry order.
      char name[32];
      std::snprintf(name, sizeof name, "chapter%06d.txt", i);
      out << "$" << name << ";" << 1 + i % 7 << "--" << 1 + i % 3 << "\r\n";
    }
  }
  ~Store() {
    std::error_code ec;
    std::filesystem::permissions(root + "rbig", std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(root, ec);
  }
};

Store& TheStore() {
  static Store store;
  return store;
}

// With `kept` set, each round finds the model the round before left in the
// process's cache (as the commands of one session do); without, each round
// reads the file as a new process would.
void LoadChangeSave(benchmark::State& state, bool kept) {
  TheStore();  // built once, outside the timing
  LevelMaskScope quiet(MSG_ERROR | MSG_FATAL);
  int round = 0;
  for (auto _ : state) {
    if (!kept) cilcache_Reset();
    CilModel model;
    if (model.Open("big") != 0 || model.FindVersion("r1") != 0 ||
        model.FindEntry("chapter050000.txt", "", true) != 0 ||
        model.SetEntryMark(std::to_string(++round % 2)) != 0 || SaveCil(model, "bench") != 0) {
      state.SkipWithError("load, change or save failed");
      break;
    }
  }
  state.counters["entries"] = kEntries;
}
void BM_LoadChangeSave(benchmark::State& state) { LoadChangeSave(state, false); }
void BM_LoadChangeSaveKept(benchmark::State& state) { LoadChangeSave(state, true); }
BENCHMARK(BM_LoadChangeSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadChangeSaveKept)->Unit(benchmark::kMillisecond);

// Starts a program on argv and waits for it; false when it could not start
// or did not succeed.
bool Run(const char* const* argv) {
  pid_t pid = 0;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, const_cast<char* const*>(argv), environ) != 0) return false;
  int status = 0;
  return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The floors: copying the file, and for a save that must reach the disk,
// copying the file and flushing the copy, as the save flushes its new file.
void Copy(benchmark::State& state, bool flush) {
  Store& store = TheStore();
  const std::string target = store.root + "copy.cil";
  for (auto _ : state) {
    const char* copy[] = {"cp", store.product_file.c_str(), target.c_str(), nullptr};
    const char* sync[] = {"sync", target.c_str(), nullptr};
    if (!Run(copy) || (flush && !Run(sync))) {
      state.SkipWithError("cp or sync failed");
      break;
    }
  }
}
void BM_CopyWithCp(benchmark::State& state) { Copy(state, false); }
void BM_CopyWithCpAndSync(benchmark::State& state) { Copy(state, true); }
BENCHMARK(BM_CopyWithCp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyWithCpAndSync)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
