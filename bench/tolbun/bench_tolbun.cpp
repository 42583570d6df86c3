// What one reference costs the make-file generator: a released product of
// N documents and a make file of N dependency lines, each naming one of
// them and getting its command from a suffix rule, for N = 5,000 and
// 50,000. The whole run is timed (reading, the document cache, converting
// and writing); the per-reference figure should not grow with N.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/sys/sys_env.h"
#include "base/text/message.h"
#include "tools/make/tolbun.h"

namespace {

int Quiet(std::string_view, int) { return 0; }

struct Store {
  std::string root;

  Store() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvtolbunXXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root = pattern + "/";
    env_Set("CILBASE", root + "cilbase.cil");
    std::ofstream base(root + "cilbase.cil", std::ios::binary);
    base << "!Kivrasto=3,group\r\n";
    for (int size : {5000, 50000}) {
      const std::string product = "p" + std::to_string(size);
      base << "%" << product << " " << root << " r1 \r\n";
      std::filesystem::create_directories(root + "r" + product);
      std::ofstream cil(root + "r" + product + "/cil.cil", std::ios::binary);
      cil << "!Kivrasto=3,group\r\n+w--r1\r\n";
      for (int i = 0; i < size; ++i) cil << "$doc" << i << ".c;1--1\r\n";
      std::ofstream make(Xakefile(size), std::ios::binary);
      make << ".c.obj:\n\tcc -c $< -o $*.obj\n\n";
      for (int i = 0; i < size; ++i) make << "doc" << i << ".obj: (" << product << ")doc" << i << ".c\n";
    }
  }
  ~Store() {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }
  std::string Xakefile(int size) const { return root + "x" + std::to_string(size) + ".mk"; }
};

Store& TheStore() {
  static Store store;
  return store;
}

void BM_TolbunPerReference(benchmark::State& state) {
  const int size = static_cast<int>(state.range(0));
  Store& store = TheStore();
  const std::string input = "-makefile=" + store.Xakefile(size);
  const std::string output = "-output=" + store.root + "out" + std::to_string(size) + ".mk";
  const char* argv[] = {"tolbun", input.c_str(), output.c_str()};
  ReportSinkScope quiet(Quiet);
  for (auto _ : state) {
    if (tolbun_main(3, argv) != 0) state.SkipWithError("tolbun failed");
  }
  state.counters["per_reference"] =
      benchmark::Counter(size, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TolbunPerReference)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
