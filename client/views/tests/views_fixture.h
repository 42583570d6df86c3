// The views over a store that the console program made, on the headless
// window layer with the fixed test font:
//   p  (shown at the top as a reference, version w): the documents a1.txt
//      to e5.txt and x.oaf; c assigned into it (and overridden at the top);
//      q r1 bound into it;
//   q  r1 released from w, lines a and b branched from r1, alias stable of r1;
//   s  work versions on the lines w, b, a (in that order of making);
//   m  m1 released from w, line a branched from it, a global attribute
//      document for its multisite records.
// A product window and a version window, each with a canvas, a coordinator
// built on them and started; what it tells the script is recorded.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/sys/sys_state.h"
#include "base/sys/tests/tool_run.h"
#include "client/bridges/view_callbacks.h"
#include "client/items/item_tree.h"
#include "client/model/tests/model_fixture.h"
#include "client/paint/icon_cache.h"
#include "client/views/item_dump.h"
#include "client/views/product_view.h"
#include "client/views/version_view.h"
#include "client/views/view_coordinator.h"
#include "client/views/view_script.h"
#include "platform/base/font_provider.h"
#include "platform/core/input.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/startup/tests/canvas_fixture.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_events.h"

namespace viewtest {

class Store {
 public:
  Store() {
    env_ = {"CILBASE=" + BaseFile(), "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR), "HOME=" + tree_.Root(),
            "PATH=/usr/bin:/bin"};
    work_ = tree_.Dir("work");
    store_ = tree_.Dir("store") + "/";
  }
  void Make() {
    for (const std::string product : {"p", "c", "q", "s"}) Console({"create", "product", product, store_});
    for (const std::string product : {"p", "c", "q"}) Console({"update", "product", product});
    for (const std::string doc : {"a1.txt", "b2.txt", "c3.txt", "d4.txt", "e5.txt", "x.oaf"}) {
      Console({"create", "document", "(p;w)" + doc});
      tooltest::WriteFile(store_ + "wp/" + doc, doc + "\n");
    }
    Console({"set", "version", "p", "w"});
    Console({"assign", "product", "c", "p"});
    Console({"override", "product", "c"});
    Console({"release", "product", "q", "w", "r1"});
    Console({"update", "product", "q", "a", "r1"});
    Console({"update", "product", "q", "b", "r1"});
    Console({"alias", "stable", "q", "r1"});
    Console({"bind", "version", "p", "w", "q", "r1"});
    Console({"update", "product", "s"});
    Console({"update", "product", "s", "b"});
    Console({"update", "product", "s", "a"});
    // m keeps multisite records: it gets a global attribute document.
    Console({"create", "product", "m", store_});
    Console({"update", "product", "m"});
    Console({"release", "product", "m", "w", "m1"});
    Console({"update", "product", "m", "a", "m1"});
    const std::string global = tree_.Path("gba.oaf");
    tooltest::WriteFile(global, "ORVA ATTRIBUTE FILE\r\n");
    Console({"add_global_doc", "m", "gba.oaf", global});
  }
  tooltest::ToolRun Console(const std::vector<std::string>& words) {
    tooltest::ToolRun run = tooltest::RunTool(KV_KIVRASTO, words, env_, work_, 60);
    EXPECT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.out << run.err;
    return run;
  }
  // The locale the console program runs under.
  void SetLocale(const std::string& locale) { env_.push_back("LC_ALL=" + locale); }
  std::string BaseFile() const { return tree_.Path("cilbase.cil"); }
  const std::string& Root() const { return tree_.Root(); }
  const std::string& StoreDir() const { return store_; }
  void UseHere() const {
    sys_ResetForTests();
    modeltest::ForgetLocations();
    env_Set("CILBASE", BaseFile());
    env_Set("HOME", tree_.Root());
    env_Set("KIVRASTO_ROOT", KV_SOURCE_DIR);
  }

 private:
  tooltest::TempTree tree_;
  std::vector<std::string> env_;
  std::string work_;
  std::string store_;
};

// What the coordinator told the script, in order, one text an event.
class RecordingScript final : public ViewScript {
 public:
  void ProductSelectionChanged() override { Log("ProductView.SelectionChanged"); }
  void VersionSelectionChanged() override { Log("VersionView.SelectionChanged"); }
  void ProductFootMessage(std::string_view text) override {
    product_foot = text;
    Log("ProductView.FootMessage " + std::string(text));
  }
  void VersionFootMessage(std::string_view text) override { Log("VersionView.FootMessage " + std::string(text)); }
  void VersionProductChanged(std::string_view product) override {
    Log("VersionView.ProductChanged " + std::string(product));
  }
  int ValidateProductDrag() override { return drag_answer; }
  int ValidateVersionDrag() override { return drag_answer; }
  void DisplayVersionWindow() override { Log("DisplayVersionWindow"); }
  std::string LastError() const override { return last_error; }
  int ValidateDropOnDocument(int, TreeItem* item) override { return Named("ValidateDropOnDocument", item, Drop(item)); }
  int ValidateDropOnProduct(int, TreeItem* item) override { return Named("ValidateDropOnProduct", item, Drop(item)); }
  int ValidateDropOnVersion(int, TreeItem* item) override { return Named("ValidateDropOnVersion", item, Drop(item)); }
  int ValidateDropOnDocVers(int, TreeItem* item) override { return Named("ValidateDropOnDocVers", item, Drop(item)); }
  void DropDocumentOnDocument(TreeItem* a, TreeItem* b) override { Two("DropDocumentOnDocument", a, b); }
  void DropDocumentOnProduct(TreeItem* a, TreeItem* b) override { Two("DropDocumentOnProduct", a, b); }
  void DropProductOnProduct(TreeItem* a, TreeItem* b) override { Two("DropProductOnProduct", a, b); }
  void DropAliasOnVersion(TreeItem* a, TreeItem* b) override { Two("DropAliasOnVersion", a, b); }
  void DropDocVersOnDocVers(TreeItem* a, TreeItem* b) override { Two("DropDocVersOnDocVers", a, b); }
  void DropDocVersOnVersion(TreeItem* a, TreeItem* b) override { Two("DropDocVersOnVersion", a, b); }
  int DropFileOnDocument(std::string_view file, std::string_view label, TreeItem* item) override {
    return Named(("DropFileOnDocument " + std::string(file) + " " + std::string(label)).c_str(), item, drop_outcome);
  }
  int DropFileOnProduct(std::string_view file, std::string_view label, TreeItem* item) override {
    const int answer =
        Named(("DropFileOnProduct " + std::string(file) + " " + std::string(label)).c_str(), item, drop_outcome);
    if (on_drop_file) on_drop_file();
    return answer;
  }
  int DropExternalProductOnProduct(std::string_view product, std::string_view version, std::string_view root,
                                   TreeItem* item) override {
    return Named(("DropExternalProductOnProduct " + std::string(product) + "," + std::string(version) + "," +
           std::string(root))
              .c_str(),
          item, drop_outcome);
  }
  int DropFileOnDocVers(std::string_view file, std::string_view label, TreeItem* item) override {
    return Named(("DropFileOnDocVers " + std::string(file) + " " + std::string(label)).c_str(), item, drop_outcome);
  }
  int DropAliasOnVersion(std::string_view product, std::string_view alias, TreeItem* item) override {
    return Named(("DropAliasOnVersion (" + std::string(product) + ";" + std::string(alias) + ")").c_str(), item,
                 drop_outcome);
  }
  void ProductDragEnded() override { Log("ProductDragEnded"); }
  void VersionDragEnded() override { Log("VersionDragEnded"); }
  void DocumentAction(TreeItem* item) override { Named("ProductView.DocumentAction", item, 0); }
  void VersionAction(TreeItem* item) override { Named("VersionView.VersionAction", item, 0); }
  void DocVersAction(TreeItem* item) override { Named("VersionView.DocVersAction", item, 0); }
  void AliasAction(TreeItem* item) override { Named("VersionView.AliasAction", item, 0); }
  void ProductBackgroundMenu(TreeItem* item) override { Named("ProductView.BGMenu", item, 0); }
  void VersionBackgroundMenu(TreeItem* item) override { Named("VersionView.BGMenu", item, 0); }
  int ProductIcon(std::string_view, std::string_view, std::string& out) override {
    out.clear();
    return 0;
  }
  int ProductLabel(std::string_view, std::string_view, std::string& out) override {
    out.clear();
    return 0;
  }

  int Count(const std::string& prefix) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const std::string& e) { return e.rfind(prefix, 0) == 0; }));
  }
  bool Saw(const std::string& event) const { return std::find(events.begin(), events.end(), event) != events.end(); }

  std::vector<std::string> events;
  std::string product_foot;
  int drag_answer = 0;
  // What the script makes of drops from elsewhere, and the error it was
  // told last.
  int drop_outcome = DROP_MADE;
  std::string last_error;
  // Drops on items of these names are refused.
  std::vector<std::string> refuse_drops;
  // Runs after a file dropped on a product reached the script, as the
  // script's own work would.
  std::function<void()> on_drop_file;

 private:
  int Drop(TreeItem* item) const {
    return std::find(refuse_drops.begin(), refuse_drops.end(), item->GetName()) == refuse_drops.end() ? 1 : 0;
  }
  void Log(std::string text) { events.push_back(std::move(text)); }
  int Named(const char* what, TreeItem* item, int answer) {
    Log(std::string(what) + " " + (item != nullptr ? item->GetName() : std::string("-")));
    return answer;
  }
  void Two(const char* what, TreeItem* a, TreeItem* b) { Log(std::string(what) + " " + a->GetName() + " " + b->GetName()); }
};

// The items of a view by kind and name, as the item dump lists them.
struct DumpLine {
  std::string view;
  int kind = 0;
  int left = 0, top = 0, right = 0, bottom = 0;
  std::string name;
  int cx() const { return (left + right) / 2; }
  int cy() const { return (top + bottom) / 2; }
};

inline std::vector<DumpLine> ReadDump(const std::string& file) {
  std::vector<DumpLine> lines;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    DumpLine d;
    words >> d.view >> std::hex >> d.kind >> std::dec >> d.left >> d.top >> d.right >> d.bottom;
    std::getline(words >> std::ws, d.name);
    lines.push_back(d);
  }
  return lines;
}

class ViewsTest : public tktest::ToolkitTest {
 protected:
  static bool CanRun() { return true; }
  static void SetUpTestSuite() {
    store_ = new Store();
    store_->Make();
  }
  static void TearDownTestSuite() {
    delete store_;
    store_ = nullptr;
    sys_ResetForTests();
    modeltest::ForgetLocations();
  }
  void SetUp() override {
    pw::SetFontProvider(pw::MakeFixedFontProvider());
    ToolkitTest::SetUp();
    store_->UseHere();
    dump_ = store_->Root() + "/items-" + ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    itemdump_ResetForTests();
    env_Set("SORVELAIN_ITEM_DUMP", dump_);
    tk_SetEventsEnabled(true);
    // Room for four documents in a column under an opened product.
    product_window = tk_CreateMainFrame(Rect{0, 0, 599, 399}, WString("Product window label"), 1, 0);
    ASSERT_NE(product_window, nullptr);
    product_window->Show(1);
    product_canvas = tk_CreateCanvas(product_window, 45, 0, -1);
    version_window = tk_CreateDocumentWindow(product_window, WString("Version window label"), 600, 300, 0x101);
    ASSERT_NE(version_window, nullptr);
    version_window->Show(1);
    // Beside the product window, so that clicks at the product view's items
    // reach it.
    pw::SetWindowPos(version_window->window(), nullptr, 0, 420, 0, 0, pw::SWP_NOSIZE | pw::SWP_NOZORDER);
    version_canvas = tk_CreateCanvas(version_window, 45, 0, -1);
    ASSERT_TRUE(product_canvas != nullptr && version_canvas != nullptr);
  }
  void TearDown() override {
    coordinator.reset();
    tk_DestroyFrame(version_window);
    tk_DestroyFrame(product_window);
    env_Remove("SORVELAIN_ITEM_DUMP");
    itemdump_ResetForTests();
    ToolkitTest::TearDown();
    pw::SetFontProvider(pw::MakeFreeTypeFontProvider());
  }
  // Builds and starts the coordinator (font size as the client gives it).
  void StartViews(int font_size = 0, int refresh_period = 30) {
    auto recording = std::make_unique<RecordingScript>();
    script = recording.get();
    coordinator = std::make_unique<ViewCoordinator>();
    coordinator->SetRefreshPeriod(refresh_period);
    ASSERT_EQ(coordinator->Build(std::move(recording), product_window, product_canvas, version_window,
                                 version_canvas, font_size),
              0);
    ASSERT_EQ(coordinator->Start(), 0);
  }
  ProductViewController& products() { return *coordinator->product_view(); }
  VersionViewController& versions() { return *coordinator->version_view(); }

  // Runs the steps (each delay ms after the one before) in a message loop
  // that ends 10 ms after the last.
  void Run(std::vector<std::pair<int, std::function<void()>>> steps) {
    for (auto& [delay, step] : steps) headless_->QueueStep(delay, step);
    headless_->QueueStep(10, [] { pw::PostQuitMessage(0); });
    pw::MSG m;
    while (pw::GetMessageW(&m, nullptr, 0, 0) > 0) {
      pw::TranslateMessage(&m);
      pw::DispatchMessageW(&m);
    }
  }
  std::vector<DumpLine> Dump() const { return ReadDump(dump_); }
  // The dumped item of the view by name (kind 0: any).
  DumpLine Find(const std::string& view, const std::string& name, int kind = 0) const {
    for (const DumpLine& d : Dump())
      if (d.view == view && d.name == name && (kind == 0 || d.kind == kind)) return d;
    ADD_FAILURE() << "no " << view << " item " << name << " in the dump";
    return {};
  }
  std::vector<std::string> Names(TreeItem* list) const {
    std::vector<std::string> names;
    for (TreeItem* item = list; item != nullptr; item = item->next()) names.push_back(item->GetName());
    return names;
  }
  // The product view's item of a top-level product.
  TreeItem* Top(const std::string& product) {
    for (TreeItem* item = products().root(); item != nullptr; item = item->next())
      if (item->GetText(SLOT_PRODUCT) == product) return item;
    return nullptr;
  }
  void DoubleClickAt(const DumpLine& d) {
    namespace in = pw::input;
    Run({{10, [&] { in::Click(in::kLeft, d.cx(), d.cy()); }}, {30, [&] { in::Click(in::kLeft, d.cx(), d.cy()); }}});
  }
  void ClickAt(const DumpLine& d) {
    namespace in = pw::input;
    Run({{10, [&] { in::Click(in::kLeft, d.cx(), d.cy()); }}, {600, [] {}}});
  }
  // Letters, digits and blanks typed on the keyboard.
  void Type(const std::string& text) {
    std::vector<std::pair<int, std::function<void()>>> steps;
    for (char c : text) {
      const int vk = c == ' ' ? pw::VK_SPACE : std::toupper(static_cast<unsigned char>(c));
      steps.push_back({10, [vk] { pw::input::Key(vk); }});
    }
    Run(steps);
  }

  static Store* store_;
  std::string dump_;
  FrameWindow* product_window = nullptr;
  FrameWindow* version_window = nullptr;
  CanvasView* product_canvas = nullptr;
  CanvasView* version_canvas = nullptr;
  std::unique_ptr<ViewCoordinator> coordinator;
  RecordingScript* script = nullptr;
};

inline Store* ViewsTest::store_ = nullptr;

}  // namespace viewtest
