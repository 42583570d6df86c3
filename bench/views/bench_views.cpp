// What the views cost over reading the database: the product view fills
// and lays out one product of 2,000 and one of 20,000 documents (with the
// heap the filled tree holds and the process's peak), the version view one of 500
// versions on 20 lines (links them into a graph and lays it out); each
// beside a bare cursor walk of the same records. One key of type-to-find
// over the opened product, with its time and what memory it keeps. Runs on the headless
// window layer with a real canvas, as the client draws.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "client/items/item_pool.h"
#include "client/items/item_tree.h"
#include "client/views/product_view.h"
#include "client/views/version_view.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_script.h"
#include "engine/cil/product_checks.h"
#include "platform/core/headless.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/startup/tk_startup.h"

namespace {

constexpr int kDocuments = 2000;
constexpr int kManyDocuments = 20000;
constexpr int kLines = 20;
constexpr int kPerLine = 25;

// The database: "big" and "huge" with their version 1.0 holding the
// documents, "graph" with the versions. Removed at exit.
class Store {
 public:
  Store() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kvviewsXXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    const std::string crlf = "\r\n";
    auto documents = [&](int count) {
      std::string text = cil_FormatHeader() + crlf + "+main--1.0" + crlf;
      for (int d = 0; d < count; ++d) text += "$chapter" + std::to_string(d) + ".txt;1--" + crlf;
      return text;
    };
    std::string graph = cil_FormatHeader() + crlf;
    for (int line = 0; line < kLines; ++line) {
      const std::string name = line == 0 ? "main" : "b" + std::to_string(line);
      for (int i = 0; i < kPerLine; ++i) {
        const std::string version = name + "." + std::to_string(i);
        // A line starts from a version of the main line.
        std::string based_on;
        if (i > 0) based_on = name + "." + std::to_string(i - 1);
        else if (line > 0) based_on = "main." + std::to_string(line);
        graph += "+" + name + "-" + based_on + "-" + version + crlf;
      }
    }
    Write("big", documents(kDocuments));
    Write("huge", documents(kManyDocuments));
    Write("graph", graph);
    base_ = root_ + "/cilbase.cil";
    std::ofstream(base_, std::ios::binary) << cil_FormatHeader() + crlf + "%big " + root_ + " 1.0 " + crlf +
                                                  "%huge " + root_ + " 1.0 " + crlf + "%graph " + root_ +
                                                  " main.0 " + crlf;
  }
  ~Store() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  const std::string& Root() const { return root_; }
  const std::string& Base() const { return base_; }

 private:
  void Write(const std::string& product, const std::string& text) {
    std::filesystem::create_directories(root_ + "/r" + product);
    std::ofstream(root_ + "/r" + product + "/cil.cil", std::ios::binary) << text;
  }
  std::string root_;
  std::string base_;
};

// A coordinator with both views on a headless frame, no script.
class Views {
 public:
  Views() {
    pw::UseHeadless();
    tk_Initialize(nullptr, nullptr, "", 1, "KIVRASTO_BENCH_ROOT");
    frame_ = tk_CreateMainFrame(Rect{0, 0, 799, 599}, WString("Product window label"), 1, 0);
    frame_->Show(1);
    CanvasView* products = tk_CreateCanvas(frame_, 45, 0, 300);
    CanvasView* versions = tk_CreateCanvas(frame_, 45, 1, -1);
    coordinator_.Build(nullptr, frame_, products, frame_, versions, 8);
  }
  ViewCoordinator& coordinator() { return coordinator_; }

 private:
  FrameWindow* frame_ = nullptr;
  ViewCoordinator coordinator_;
};

Store& TheStore() {
  static Store store;
  env_Set("CILBASE", store.Base());
  return store;
}

Views& TheViews() {
  static Views views;
  return views;
}

const char* ProductOf(const benchmark::State& state) { return state.range(0) == kDocuments ? "big" : "huge"; }

double Megabytes(double bytes) { return bytes / (1024.0 * 1024.0); }

// The heap in use, large blocks mapped on their own included.
double HeapBytes() {
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// The process's peak resident size so far.
double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return Megabytes(static_cast<double>(usage.ru_maxrss) * 1024.0);
}

void BM_CursorWalkDocuments(benchmark::State& state) {
  Store& store = TheStore();
  for (auto _ : state) {
    CilCursor cursor;
    cursor.SetFollowPaths(0);
    cursor.OpenProduct(ProductOf(state), store.Root());
    cmd_FindVersion("bench", "1.0", cursor);
    int records = 0;
    while (cursor.NextEntry() == 0) ++records;
    benchmark::DoNotOptimize(records);
  }
}
BENCHMARK(BM_CursorWalkDocuments)->Arg(kDocuments)->Arg(kManyDocuments)->Unit(benchmark::kMillisecond);

// The product filled again over what it shows, as a refresh does: each
// unchanged document of the last fill is taken again.
// tree_MB: what the filled product holds (its items and their text blocks
// in the item pool, the heap the widths known grew by); peak_MB: the
// process's peak resident size once it ran. The layout includes the column
// index that paints search.
// The bench's product, of the size the state names, in the product view.
std::unique_ptr<TreeItem> BenchProduct(ProductViewController& view, const benchmark::State& state) {
  auto product = itemtree_NewProduct(&view.painter(), 0, ProductOf(state), "1.0");
  product->SetText(SLOT_PATH, TheStore().Root());
  return product;
}

// Fills the product and lays it out; answers how many documents it shows.
int FillAndLayOut(ProductViewController& view, TreeItem* product) {
  view.Fill(product);
  int right = 0;
  int bottom = 0;
  view.LayoutList(product, 10, 10, right, bottom);
  int documents = 0;
  for (TreeItem* item = product->children(); item != nullptr; item = item->next()) ++documents;
  return documents;
}

void BM_ProductViewFillAndLayout(benchmark::State& state) {
  TheStore();
  ProductViewController& view = *TheViews().coordinator().product_view();
  auto product = BenchProduct(view, state);
  int documents = 0;
  const double empty = HeapBytes();
  const double no_items = static_cast<double>(itempool_InUse());
  for (auto _ : state) documents = FillAndLayOut(view, product.get());
  if (documents != state.range(0)) state.SkipWithError("not every document was shown");
  // The pool's blocks are heap too, kept from earlier runs: the items are
  // counted by what they take of it.
  const double items = static_cast<double>(itempool_InUse()) - no_items;
  state.counters["tree_MB"] = Megabytes(HeapBytes() - empty + items);
  itemtree_FreeList(std::move(product->children_head()));
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_ProductViewFillAndLayout)->Arg(kDocuments)->Arg(kManyDocuments)->Unit(benchmark::kMillisecond);

// The same fill and layout into a product that shows nothing yet, as when
// it is opened: the documents of the last fill are freed, untimed, first,
// so none of them is taken again. The names are measured already.
void BM_ProductViewFirstFillAndLayout(benchmark::State& state) {
  TheStore();
  ProductViewController& view = *TheViews().coordinator().product_view();
  auto product = BenchProduct(view, state);
  int documents = 0;
  for (auto _ : state) {
    state.PauseTiming();
    itemtree_FreeList(std::move(product->children_head()));
    state.ResumeTiming();
    documents = FillAndLayOut(view, product.get());
  }
  if (documents != state.range(0)) state.SkipWithError("not every document was shown");
  itemtree_FreeList(std::move(product->children_head()));
}
BENCHMARK(BM_ProductViewFirstFillAndLayout)->Arg(kDocuments)->Arg(kManyDocuments)->Unit(benchmark::kMillisecond);

// The process's resident size now.
double ResidentMegabytes() {
  long pages = 0;
  long resident = 0;
  std::ifstream statm("/proc/self/statm");
  statm >> pages >> resident;
  return Megabytes(static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)));
}

// One key of type-to-find in the product view with the product of 2,000
// documents opened: "c" matches every document, the selection changes
// and the window is painted; Enter, untimed, ends the search again.
// grown_MB: what the resident size grew over all the keys.
void BM_TypeToFindKey(benchmark::State& state) {
  TheStore();
  ProductViewController& view = *TheViews().coordinator().product_view();
  view.Rebuild();
  view.ShowProductPath(ProductOf(state));
  const double before = ResidentMegabytes();
  int matched = 0;
  for (auto _ : state) {
    view.KeyPressed('c');
    state.PauseTiming();
    matched = view.CountSelected(KIND_DOCUMENT);
    view.KeyPressed(13);
    state.ResumeTiming();
  }
  if (matched != state.range(0)) state.SkipWithError("the key did not match every document");
  state.counters["grown_MB"] = ResidentMegabytes() - before;
  state.counters["peak_MB"] = PeakMegabytes();
}
BENCHMARK(BM_TypeToFindKey)->Arg(kDocuments)->Arg(kManyDocuments)->Unit(benchmark::kMillisecond);

void BM_CursorWalkVersions(benchmark::State& state) {
  Store& store = TheStore();
  for (auto _ : state) {
    CilCursor cursor;
    cursor.SetFollowPaths(0);
    cursor.OpenProduct("graph", store.Root());
    int versions = 0;
    while (cursor.NextNamedVersion() == 0) ++versions;
    benchmark::DoNotOptimize(versions);
  }
}
BENCHMARK(BM_CursorWalkVersions)->Unit(benchmark::kMillisecond);

void BM_VersionViewFillAndLayout(benchmark::State& state) {
  Store& store = TheStore();
  VersionViewController& view = *TheViews().coordinator().version_view();
  int versions = 0;
  for (auto _ : state) {
    view.Fill("graph", store.Root(), "main.0");
    view.Layout();
    versions = 0;
    itemtree_FullWalk(view.root(), [&](TreeItem& item) { versions += item.IsKind(KIND_VERSION) ? 1 : 0; });
  }
  if (versions != kLines * kPerLine) state.SkipWithError("not every version was shown");
}
BENCHMARK(BM_VersionViewFillAndLayout)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
