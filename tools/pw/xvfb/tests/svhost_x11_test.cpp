// svhost on a real X server: a script builds /File/Open (TAB Ctrl+O) and a
// panel of a name field, three choices and OK; xdotool opens the menu,
// types into the field, picks the second choice and clicks OK. The
// script's callback prints what it read and puts it in the footer; the
// screen is kept as a picture for a person.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <map>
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

TEST(SvHostX11Test, AScriptsMenuPanelAndCallbackOnTheScreen) {
  // A store for the session; svhost inherits this environment.
  tooltest::TempTree tree;
  const std::string base = tree.Path("cilbase.cil");
  ::setenv("CILBASE", base.c_str(), 1);
  ::setenv("HOME", tree.Root().c_str(), 1);
  ::setenv("KIVRASTO_ROOT", KV_SOURCE_DIR, 1);
  tooltest::ToolRun made = tooltest::RunTool(
      KV_KIVRASTO, {"create", "product", "p", tree.Dir("store") + "/"},
      {"CILBASE=" + base, "HOME=" + tree.Root(), "KIVRASTO_ROOT=" + std::string(KV_SOURCE_DIR), "PATH=/usr/bin:/bin"},
      tree.Root(), 60);
  ASSERT_EQ(made.exit_code, 0) << made.out << made.err;

  RunningTool host;
  const std::string script = std::string(KV_SOURCE_DIR) + "/tools/pw/xvfb/tests/svhost_scene.svx";
  ASSERT_TRUE(host.Start({SVHOST, "--at", "/Dlg/Name", "--at", "/Dlg/Mode/two", "--at", "/Dlg/OK",
                          "-xprogram=" + script},
                         "svhost-scene"));
  EXPECT_NE(host.Log().find("built\n"), std::string::npos) << host.Log();
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", host.Wid()}), 0);
  // F10 selects the bar, Return opens File with Open chosen, Return runs it.
  ASSERT_EQ(RunTool({"xdotool", "key", "F10"}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  std::map<std::string, std::pair<std::string, std::string>> at;
  for (int i = 0; i < 3; ++i) {
    std::string line;
    ASSERT_TRUE(host.WaitForLine("at ", &line)) << host.Log();
    std::istringstream words(line);
    std::string word, path, x, y;
    words >> word >> path >> x >> y;
    at[path] = {x, y};
  }
  auto click = [&at](const std::string& path) {
    ASSERT_EQ(at.count(path), 1u) << path;
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", at[path].first, at[path].second, "click", "1"}), 0);
  };
  click("/Dlg/Name");
  ASSERT_EQ(RunTool({"xdotool", "type", "abc"}), 0);
  click("/Dlg/Mode/two");
  KeepScreen("svhost-panel.png");
  click("/Dlg/OK");
  std::string name, choice;
  ASSERT_TRUE(host.WaitForLine("name ", &name)) << host.Log();
  ASSERT_TRUE(host.WaitForLine("choice ", &choice)) << host.Log();
  EXPECT_EQ(name, "name abc");
  EXPECT_EQ(choice, "choice 2");
  // The footer repaints after the callback.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  KeepScreen("svhost-footer.png");
  ASSERT_EQ(RunTool({PW_XCLOSE, host.Wid()}), 0);
  EXPECT_EQ(host.WaitForEnd(), 0) << host.Log();
  host.Stop();
}

}  // namespace
