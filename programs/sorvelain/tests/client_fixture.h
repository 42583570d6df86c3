// The graphical client as a process on a real X server: a store made by the
// console program, the built client copied into <store>/bin/ (so that the
// store is its root), a start script of the test's own, and what the
// client prints and answers.
#pragma once

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/proc/sys_process.h"
#include "base/sys/tests/program_runner.h"
#include "base/sys/tests/tool_run.h"
#include "platform/x11/tests/x11_test_support.h"

extern char** environ;

namespace clienttest {

using namespace x11test;
using tooltest::ReadFile;
using tooltest::WriteFile;

inline constexpr const char* kProductTitle = "^Product window label$";
// The shipped start script names the database in the title (its version
// and log windows say what they show instead).
inline constexpr const char* kShippedTitle = "^Kivrasto - /";

// Starts the client with exactly that environment in the directory, its
// standard output and error into the files, standard input /dev/null.
// posix_spawn's answer (0 when it started).
inline int Spawn(std::vector<std::string> argv, std::vector<std::string> env, const std::string& cwd,
                 const std::string& out, const std::string& err, pid_t* pid) {
  std::vector<char*> cargv, cenv;
  for (std::string& a : argv) cargv.push_back(a.data());
  cargv.push_back(nullptr);
  for (std::string& e : env) cenv.push_back(e.data());
  cenv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The client works in the store.
  posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  int spawned = posix_spawn(pid, argv[0].c_str(), &actions, nullptr, cargv.data(), cenv.data());
  posix_spawn_file_actions_destroy(&actions);
  return spawned;
}

// Makes the demonstration store in the directory (scripts/make-demo-db)
// with this build's console program, whatever build/ of the source tree
// holds: an empty string, or what the script printed when it failed.
inline std::string MakeDemo(const std::string& dir) {
  auto made = tooltest::RunTool(std::string(KV_SOURCE_DIR) + "/scripts/make-demo-db", {dir},
                                {"KIVRASTO_PROGRAM=" + std::string(KV_KIVRASTO), "PATH=/usr/bin:/bin"}, "/", 120);
  return made.exit_code == 0 ? std::string() : made.out + made.err;
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = tree_.Root();
    WriteFile(root_ + "/cilbase.cil", "!Kivrasto=3,group\r\n");
    WriteFile(root_ + "/dosp/kvr5.cfg", "SiteName := 'test';\r\n");
    fs::create_directories(root_ + "/home");
    fs::create_directories(root_ + "/bin");
    fs::create_directories(root_ + "/docs/manual");
    fs::copy_file(SORVELAIN, root_ + "/bin/sorvelain", fs::copy_options::overwrite_existing);
    fs::create_directories(root_ + "/binder");
    fs::copy_file(std::string(KV_SOURCE_DIR) + "/binder/lockdoc.ico", root_ + "/binder/lockdoc.ico",
                  fs::copy_options::overwrite_existing);
    ASSERT_EQ(Kivrasto({"create", "product", "manual", root_ + "/docs/manual"}).exit_code, 0);
  }
  void TearDown() override {
    if (pid_ != 0) sys_StopProgram(pid_);
  }

  std::vector<std::string> Env() const {
    // The desktop's associations are the store's own: none of the machine's.
    std::vector<std::string> env = {"CILBASE=" + root_ + "/cilbase.cil",
                                    "HOME=" + root_ + "/home",
                                    "PATH=" + root_ + "/bin:/usr/bin:/bin",
                                    "XDG_DATA_HOME=" + root_ + "/home/.local/share",
                                    "XDG_CONFIG_HOME=" + root_ + "/home/.config",
                                    "XDG_DATA_DIRS=" + root_ + "/xdg/share",
                                    "XDG_CONFIG_DIRS=" + root_ + "/xdg/etc"};
    if (const char* display = std::getenv("DISPLAY")) env.push_back(std::string("DISPLAY=") + display);
    return env;
  }

  consoletest::RunResult Kivrasto(const std::vector<std::string>& args) {
    return tooltest::RunTool(KV_KIVRASTO, args, Env(), root_);
  }

  // Starts the client on a start script with that text; its standard output
  // and error go to files of the store.
  void Start(const std::string& script, const std::vector<std::string>& args = {}) {
    WriteFile(root_ + "/t.svx", script);
    std::vector<std::string> argv = {root_ + "/bin/sorvelain", "-xprogram=" + root_ + "/t.svx"};
    argv.insert(argv.end(), args.begin(), args.end());
    Launch(argv, {});
  }
  // Starts the client on the start script it finds itself, with more
  // environment entries.
  void StartPlain(const std::vector<std::string>& extra_env) { Launch({root_ + "/bin/sorvelain"}, extra_env); }

  void Launch(std::vector<std::string> argv, const std::vector<std::string>& extra_env) {
    std::vector<std::string> env = Env();
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    ASSERT_EQ(Spawn(std::move(argv), std::move(env), root_, root_ + "/out.txt", root_ + "/err.txt", &pid_), 0);
  }

  // Grabs the screen and keeps the picture under the build's
  // programs/x11-snapshots for a person to look at.
  void KeepScreen(const std::string& name) {
    fs::path keep = fs::path(KV_BINARY_DIR) / "programs" / "x11-snapshots";
    fs::create_directories(keep);
    EXPECT_EQ(RunTool({PW_GRAB, (keep / name).string()}), 0);
  }

  // The product window's id once it shows; "" after 20 s.
  std::string WaitForWindow(const char* title = kProductTitle) {
    // xdotool can fail at once on a loaded machine (the server or the
    // manager busy): it is asked again until the 20 s are up.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      const auto left =
          std::chrono::duration_cast<std::chrono::seconds>(until - std::chrono::steady_clock::now()).count();
      std::string printed;
      if (RunTool({"timeout", std::to_string(left > 0 ? left : 1), "xdotool", "search", "--sync", "--name", title},
                  &printed) == 0 &&
          !printed.empty())
        return printed.substr(0, printed.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

  // Waits up to 20 s for the client to end, closing every message box it
  // shows meanwhile (counted in boxes_). Its exit code, or -1.
  int WaitForExit() {
    for (int i = 0; i < 100; ++i) {
      int status = -1;
      if (sys_WaitProgramFor(pid_, 200, status) == 0) {
        pid_ = 0;
        return status;
      }
      std::string printed;
      if (RunTool({"xdotool", "search", "--name", "^Orva"}, &printed) == 0) {
        for (std::size_t at = 0; at < printed.size();) {
          std::size_t end = printed.find('\n', at);
          std::string wid = printed.substr(at, end - at);
          if (!wid.empty() && RunTool({PW_XCLOSE, wid}) == 0) ++boxes_;
          at = end == std::string::npos ? printed.size() : end + 1;
        }
      }
    }
    return -1;
  }

  // The screen box of the named item of the view in the item dump file
  // (SORVELAIN_ITEM_DUMP); false while the dump does not list it.
  static bool Listed(const std::string& dump, const std::string& name, Box* box, const std::string& view = "product") {
    std::istringstream in(ReadFile(dump));
    for (std::string line; std::getline(in, line);) {
      std::istringstream words(line);
      std::string seen_view, kind, item;
      words >> seen_view >> kind >> box->left >> box->top >> box->right >> box->bottom;
      std::getline(words, item);
      if (!item.empty() && item[0] == ' ') item.erase(0, 1);
      while (!item.empty() && (item.back() == '\r' || item.back() == ' ')) item.pop_back();
      if (seen_view == view && item == name) return true;
    }
    return false;
  }
  // The same, waiting for the item to show: `tries` looks 100 ms apart.
  static bool FindListed(const std::string& dump, const std::string& name, Box* box,
                         const std::string& view = "product", int tries = 200) {
    for (int i = 0; i < tries; ++i) {
      if (Listed(dump, name, box, view)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // `count` clicks of the first button in the middle of the box.
  static void Click(const Box& box, int count) {
    const int x = (box.left + box.right) / 2, y = (box.top + box.bottom) / 2;
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}), 0);
    ASSERT_EQ(RunTool({"xdotool", "click", "--repeat", std::to_string(count), "--delay", "60", "1"}), 0);
  }

  std::string Out() const { return ReadFile(root_ + "/out.txt"); }
  std::string Err() const { return ReadFile(root_ + "/err.txt"); }

  consoletest::TempTree tree_;
  std::string root_;
  pid_t pid_ = 0;
  int boxes_ = 0;
};

}  // namespace clienttest
