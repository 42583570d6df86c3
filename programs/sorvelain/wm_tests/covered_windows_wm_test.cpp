// The product window maximised in front of the version and log windows,
// which lie beneath it where its documents show: input goes to the window
// the person sees. A double click opens a product, a click selects a
// document, and neither raises a window from beneath; a file another
// program drops on a document in work arrives, there even when the window
// moved while the file was on its way.
#include <signal.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

constexpr const char* kVersionTitle = "^Kivrasto - Versions$";
constexpr const char* kLogTitle = "^Kivrasto - Log$";

class CoveredWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    store_ = tree_.Root() + "/demo";
    ASSERT_EQ(MakeDemo(store_), "");
    fs::create_directories(store_ + "/bin");
    fs::copy_file(SORVELAIN, store_ + "/bin/sorvelain", fs::copy_options::overwrite_existing);
    // Every footer text is printed too ("foot TEXT").
    const std::string script = store_ + "/svx/sorvelain.svx";
    const std::regex left(R"((\s*)LeftFoot\(([^;]*)\);)");
    WriteFile(script, std::regex_replace(ReadFile(script), left, "$1StdOut(\"foot \" + $2);$1LeftFoot($2);"));
  }
  void TearDown() override {
    if (pid_ != 0) sys_StopProgram(pid_);
  }

  std::vector<std::string> Env() const {
    std::vector<std::string> env = {"CILBASE=" + store_ + "/cilbase.cil", "KIVRASTO_ROOT=" + store_,
                                    "HOME=" + store_ + "/home", "PATH=/usr/bin:/bin",
                                    "SORVELAIN_ITEM_DUMP=" + Dump()};
    if (const char* display = std::getenv("DISPLAY")) env.push_back(std::string("DISPLAY=") + display);
    return env;
  }
  tooltest::ToolRun Kivrasto(const std::vector<std::string>& words) {
    return tooltest::RunTool(KV_KIVRASTO, words, Env(), store_);
  }
  std::string Dump() const { return store_ + "/items.txt"; }
  std::string Out() const { return ReadFile(store_ + "/out.txt"); }
  std::string Err() const { return ReadFile(store_ + "/err.txt"); }

  // The client with its product window maximised (else at 520,0) and the
  // version and log windows where the product window's items show.
  void Start(bool maximised = true) {
    WriteFile(store_ + "/home/kivrasto.cfg",
              "sorvelain.productwindow.x: 520\r\nsorvelain.productwindow.y: 0\r\n"
              "sorvelain.productwindow.w: 480\r\nsorvelain.productwindow.h: 340\r\n"
              "sorvelain.productwindow.maximized: " + std::string(maximised ? "1" : "0") + "\r\n"
              "sorvelain.versionwindow.x: 0\r\nsorvelain.versionwindow.y: 0\r\n"
              "sorvelain.versionwindow.w: 500\r\nsorvelain.versionwindow.h: 330\r\n"
              "sorvelain.logwindow.x: 0\r\nsorvelain.logwindow.y: 360\r\n"
              "sorvelain.logwindow.w: 500\r\nsorvelain.logwindow.h: 330\r\n");
    ASSERT_EQ(Spawn({store_ + "/bin/sorvelain"}, Env(), store_, store_ + "/out.txt", store_ + "/err.txt", &pid_), 0);
  }

  std::string VisibleWindow(const char* title) {
    for (int i = 0; i < 200; ++i) {
      std::string printed;
      if (RunTool({"xdotool", "search", "--onlyvisible", "--name", title}, &printed) == 0 && !printed.empty())
        return printed.substr(0, printed.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
  }

  // The window the manager stacks on top of the client's, as its list says.
  static std::string TopWindow() {
    std::string stacking;
    RunTool({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, &stacking);
    while (!stacking.empty() && (stacking.back() == '\n' || stacking.back() == ' ')) stacking.pop_back();
    const std::size_t last = stacking.find_last_of(" ,");
    return last == std::string::npos ? stacking : stacking.substr(last + 1);
  }
  static std::string Hex(const std::string& wid) {
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(wid));
    return hex;
  }
  // Waits up to 5 s for the window to be on top.
  static bool OnTop(const std::string& wid) {
    for (int i = 0; i < 50; ++i) {
      if (TopWindow() == Hex(wid)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  static bool OuterBox(const std::string& wid, Box* out) {
    Box inner, sides;
    if (!XWindowBox(wid, &inner) || !FrameSides(wid, &sides)) return false;
    *out = Box{inner.left - sides.left, inner.top - sides.top, inner.right + sides.right, inner.bottom + sides.bottom};
    return true;
  }
  static bool Inside(const Box& box, int x, int y) {
    return x >= box.left && x < box.right && y >= box.top && y < box.bottom;
  }
  // The item's screen middle as the dump has it (20 s at most).
  bool Middle(const std::string& name, int* x, int* y) {
    Box box;
    if (!FindListed(name, &box)) return false;
    *x = (box.left + box.right) / 2;
    *y = (box.top + box.bottom) / 2;
    return true;
  }
  bool FindListed(const std::string& name, Box* box) {
    for (int i = 0; i < 200; ++i) {
      std::istringstream in(ReadFile(Dump()));
      for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string view, kind, item;
        words >> view >> kind >> box->left >> box->top >> box->right >> box->bottom;
        std::getline(words >> std::ws, item);
        while (!item.empty() && (item.back() == '\r' || item.back() == ' ')) item.pop_back();
        if (view == "product" && item == name) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  static void Click(int x, int y, int count) {
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}), 0);
    ASSERT_EQ(RunTool({"xdotool", "click", "--repeat", std::to_string(count), "--delay", "60", "1"}), 0);
  }
  std::string LastFooter() const {
    std::istringstream in(Out());
    std::string last;
    for (std::string line; std::getline(in, line);)
      if (line.rfind("foot ", 0) == 0) last = line.substr(5);
    return last;
  }
  // The screen's pixel there now (0x00RRGGBB).
  std::uint32_t PixelAt(int x, int y) {
    const std::string file = store_ + "/screen.png";
    pw::Surface screen;
    if (RunTool({PW_GRAB, file}) != 0 || !ReadPng(file, &screen) || x >= screen.width || y >= screen.height)
      return 0xFFFFFFFFu;
    return screen.At(x, y);
  }
  void KeepScreen(const std::string& name) {
    fs::path keep = fs::path(KV_BINARY_DIR) / "programs" / "x11-snapshots";
    fs::create_directories(keep);
    EXPECT_EQ(RunTool({PW_GRAB, (keep / name).string()}), 0);
  }

  consoletest::TempTree tree_;
  std::string store_;
  pid_t pid_ = 0;
};

TEST_F(CoveredWindowsTest, ClicksAndADropGoToTheMaximisedProductWindowNotToTheWindowsBeneath) {
  Start();
  std::string product;
  for (int i = 0; i < 200 && product.empty(); ++i) {
    std::string printed;
    if (RunTool({"xdotool", "search", "--onlyvisible", "--name", kShippedTitle}, &printed) == 0 && !printed.empty())
      product = printed.substr(0, printed.find('\n'));
    else
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_NE(product, "") << Err();
  const std::string versions = VisibleWindow(kVersionTitle);
  const std::string log = VisibleWindow(kLogTitle);
  ASSERT_NE(versions, "") << Err();
  ASSERT_NE(log, "") << Err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  ASSERT_EQ(RunTool({"xdotool", "windowactivate", "--sync", product}), 0);
  ASSERT_TRUE(OnTop(product)) << "the product window is not in front: " << TopWindow();
  Box product_box, versions_box, log_box;
  ASSERT_TRUE(OuterBox(product, &product_box));
  ASSERT_TRUE(OuterBox(versions, &versions_box));
  ASSERT_TRUE(OuterBox(log, &log_box));
  ASSERT_GT(product_box.right - product_box.left, 900) << "not maximised: " << product_box;

  int x = 0, y = 0;
  ASSERT_TRUE(Middle("manual", &x, &y)) << ReadFile(Dump()) << Err();
  // The point must lie over a hidden window, or the test shows nothing.
  ASSERT_TRUE(Inside(versions_box, x, y) || Inside(log_box, x, y))
      << "manual at " << x << "," << y << " lies over neither " << versions_box << " nor " << log_box;
  Click(x, y, 2);
  ASSERT_TRUE(Middle("intro.txt", &x, &y)) << "the double click did not open manual\n" << ReadFile(Dump()) << Err();
  EXPECT_TRUE(OnTop(product)) << "a window beneath was raised: " << TopWindow();
  ASSERT_TRUE(Inside(versions_box, x, y) || Inside(log_box, x, y))
      << "intro.txt at " << x << "," << y << " lies over neither " << versions_box << " nor " << log_box;

  // A click selects the document: it shows inverted, black where its
  // box was white.
  Box intro;
  ASSERT_TRUE(FindListed("intro.txt", &intro));
  const int px = intro.left + 2, py = (intro.top + intro.bottom) / 2;
  ASSERT_NE(PixelAt(px, py), 0x000000u) << "intro.txt shows selected before the click";
  // Past the double click's time: this click is one of its own.
  std::this_thread::sleep_for(std::chrono::milliseconds(800));
  Click(x, y, 1);
  bool selected = false;
  for (int i = 0; i < 50 && !selected; ++i) {
    selected = PixelAt(px, py) == 0x000000u;
    if (!selected) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  KeepScreen("covered-windows-click.png");
  EXPECT_TRUE(selected) << "the click did not select intro.txt; see programs/x11-snapshots/covered-windows-click.png";
  EXPECT_EQ(TopWindow(), Hex(product)) << "the click raised a window from beneath";

  // Another program's file dropped on intro.txt, whose working file is
  // the stored copy it came from: copied without a question.
  const std::string file = store_ + "/new-intro.txt";
  WriteFile(file, "A dropped intro.\r\n");
  std::string said;
  EXPECT_EQ(RunTool({XDNDPEER, "source", "--to", std::to_string(x) + "," + std::to_string(y), "--file", file}, &said),
            0)
      << said << Err();
  EXPECT_NE(said.find("finished 1"), std::string::npos) << said;
  auto got = Kivrasto({"get", "document", "(manual;w)intro.txt"});
  ASSERT_EQ(got.exit_code, 0) << got.out << got.err;
  EXPECT_EQ(ReadFile(got.out.substr(0, got.out.find_first_of("\r\n"))), "A dropped intro.\r\n");
  EXPECT_EQ(LastFooter().rfind("Copied " + file + " onto (manual;w)intro.txt", 0), 0u) << LastFooter();
  EXPECT_TRUE(OnTop(product)) << "the drop raised a window from beneath: " << TopWindow();

  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  int status = -1;
  ASSERT_EQ(sys_WaitProgramFor(pid_, 20000, status), 0);
  pid_ = 0;
  EXPECT_EQ(status, 0) << Err();
}

// A file dropped on intro.txt whose data comes after the person moved the
// product window by 200 px: it goes to intro.txt, where it was dropped,
// not to whatever lies at the drop's screen point now.
TEST_F(CoveredWindowsTest, ADropGoesToTheItemItWasMadeOnThoughTheWindowMovedMeanwhile) {
  Start(false);
  const std::string product = VisibleWindow(kShippedTitle);
  ASSERT_NE(product, "") << Err();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  int x = 0, y = 0;
  ASSERT_TRUE(Middle("manual", &x, &y)) << ReadFile(Dump()) << Err();
  Click(x, y, 2);
  ASSERT_TRUE(Middle("intro.txt", &x, &y)) << "the double click did not open manual\n" << ReadFile(Dump()) << Err();
  const std::string faq_before = ReadFile(store_ + "/docs/manual/wmanual/faq.txt");
  Box before, frame;
  ASSERT_TRUE(XWindowBox(product, &before));
  ASSERT_TRUE(OuterBox(product, &frame));

  const std::string file = store_ + "/moved.txt";
  WriteFile(file, "Dropped before the move.\r\n");
  const fs::path go = fs::path(store_) / "go";
  const fs::path log = fs::path(store_) / "moved.log";
  int exit = -1;
  std::thread peer([&] {
    exit = RunTool({XDNDPEER, "source", "--to", std::to_string(x) + "," + std::to_string(y), "--file", file,
                    "--answer-when", go.string(), "--log", log.string()});
  });
  std::size_t seen = 0;
  const bool asked = x11test::WaitForLine(log, &seen, "asked text/uri-list");
  // Moved through the manager, as a person drags its title bar.
  Box after{};
  bool moved = asked && RunTool({"xdotool", "windowmove", product, std::to_string(frame.left),
                                 std::to_string(frame.top + 200)}) == 0;
  for (int i = 0; i < 100 && moved && !(XWindowBox(product, &after) && after.top == before.top + 200); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  moved = moved && after.top == before.top + 200;
  WriteFile(go.string(), "go");
  peer.join();
  const std::string said = ReadFile(log.string());
  ASSERT_TRUE(asked) << said << Err();
  ASSERT_TRUE(moved) << "the window stands at " << after << ", was at " << before;
  EXPECT_EQ(exit, 0) << "xdndpeer 0 taken, 1 refused, 2 no answer\n" << said << Out();
  EXPECT_EQ(ReadFile(store_ + "/docs/manual/wmanual/intro.txt"), "Dropped before the move.\r\n") << Out();
  EXPECT_EQ(ReadFile(store_ + "/docs/manual/wmanual/faq.txt"), faq_before);
  EXPECT_EQ(LastFooter().rfind("Copied " + file + " onto (manual;w)intro.txt", 0), 0u) << LastFooter();

  ASSERT_EQ(::kill(pid_, SIGTERM), 0);
  int status = -1;
  ASSERT_EQ(sys_WaitProgramFor(pid_, 20000, status), 0);
  pid_ = 0;
  EXPECT_EQ(status, 0) << Err();
}

}  // namespace
}  // namespace clienttest
