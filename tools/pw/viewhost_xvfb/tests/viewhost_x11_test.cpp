// The views on a real X server: viewhost shows a store made by the console
// program; xdotool double-clicks product p where the item dump says it is,
// then types "a1" into the product view. The script hears the selection
// follow; the screen is kept as a picture for a person.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <string>

#include "base/sys/tests/tool_run.h"
#include "platform/x11/tests/x11_test_support.h"

namespace {

using namespace x11test;

fs::path KeepScreen(const std::string& name) {
  fs::path screen = WorkDir() / name;
  EXPECT_EQ(RunTool({PW_GRAB, screen.string()}), 0);
  fs::path keep = fs::path(KV_BINARY_DIR) / "tools" / "x11-snapshots";
  std::error_code ec;
  fs::create_directories(keep, ec);
  fs::copy_file(screen, keep / screen.filename(), fs::copy_options::overwrite_existing, ec);
  return screen;
}

// The middle of the view's item of that name, from the dump.
bool FindItem(const std::string& dump, const std::string& name, int& x, int& y,
              const std::string& in_view = "product") {
  std::ifstream in(dump);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream words(line);
    std::string view, kind, item;
    int left = 0, top = 0, right = 0, bottom = 0;
    words >> view >> kind >> left >> top >> right >> bottom;
    std::getline(words >> std::ws, item);
    if (view == in_view && item == name) {
      x = (left + right) / 2;
      y = (top + bottom) / 2;
      return true;
    }
  }
  return false;
}

TEST(ViewHostX11Test, ADoubleClickOpensPAndTypingSelects) {
  tooltest::TempTree tree;
  const std::string base = tree.Path("cilbase.cil");
  const std::string dump = tree.Path("items.txt");
  ::setenv("CILBASE", base.c_str(), 1);
  ::setenv("HOME", tree.Root().c_str(), 1);
  ::setenv("KIVRASTO_ROOT", KV_SOURCE_DIR, 1);
  ::setenv("SORVELAIN_ITEM_DUMP", dump.c_str(), 1);
  const std::vector<std::string> env = {"CILBASE=" + base, "HOME=" + tree.Root(),
                                        "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR), "PATH=/usr/bin:/bin"};
  const std::string store = tree.Dir("store") + "/";
  auto console = [&](const std::vector<std::string>& words) {
    tooltest::ToolRun run = tooltest::RunTool(KV_KIVRASTO, words, env, tree.Root(), 60);
    EXPECT_EQ(run.exit_code, 0) << words[0] << " " << words[1] << ": " << run.out << run.err;
  };
  for (const std::string product : {"p", "s"}) console({"create", "product", product, store});
  console({"update", "product", "p"});
  for (const std::string doc : {"a1.txt", "b2.txt", "c3.txt", "d4.txt", "e5.txt"})
    console({"create", "document", "(p;w)" + doc});
  console({"set", "version", "p", "w"});

  RunningTool host;
  const std::string script = std::string(KV_SOURCE_DIR) + "/tools/pw/viewhost_xvfb/tests/viewhost_scene.svx";
  ASSERT_TRUE(host.Start({VIEWHOST, "-xprogram=" + script}, "viewhost-scene"));
  int x = 0, y = 0;
  ASSERT_TRUE(FindItem(dump, "p", x, y)) << "no p in the item dump";
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "--repeat",
                     "2", "--delay", "80", "1"}),
            0);
  ASSERT_TRUE(host.WaitForLine("selection 1 0")) << host.Log();
  // The documents come into the dump once p is open.
  bool opened = false;
  for (int i = 0; i < 100 && !opened; ++i) {
    int dx = 0, dy = 0;
    opened = FindItem(dump, "a1.txt", dx, dy);
    if (!opened) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (!opened) KeepScreen("viewhost-not-open.png");
  ASSERT_TRUE(opened) << "p did not open";
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", host.Wid()}), 0);
  ASSERT_EQ(RunTool({"xdotool", "type", "--delay", "80", "a1"}), 0);
  ASSERT_TRUE(host.WaitForLine("selection 0 1")) << host.Log();
  // The version view follows: it shows p's version w.
  int vx = 0, vy = 0;
  EXPECT_TRUE(FindItem(dump, "w", vx, vy, "version")) << "the version view does not show p";
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  KeepScreen("viewhost-views.png");
  ASSERT_EQ(RunTool({PW_XCLOSE, host.Wid()}), 0);
  EXPECT_EQ(host.WaitForEnd(), 0) << host.Log();
  host.Stop();
}

}  // namespace
