// Standard controls, menus and the answer windows on a real X server:
// pwpanel's controls driven by xdotool report the notifications a
// person's input gives, Alt+F then Return chooses File > Exit, a message
// box and the open dialog show and are answered by keys.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/sys/sys_env.h"
#include "x11_test_support.h"

namespace {

using namespace x11test;

int Click(const RunningTool& tool, int dx, int dy) {
  return RunTool({"xdotool", "mousemove", std::to_string(tool.X(dx)), std::to_string(tool.Y(dy)), "click", "1"});
}

// Waits (kWaitMs at most) until a visible window of that exact title shows.
bool WaitForWindow(const std::string& title) {
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
  while (std::chrono::steady_clock::now() < until) {
    std::string found;
    if (RunTool({"xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"}, &found) == 0 && !found.empty())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

void Grab(const std::string& name) {
  fs::path shot = WorkDir() / name;
  ASSERT_EQ(RunTool({PW_GRAB, shot.string()}), 0);
  KeepForAPerson(shot);
}

class PanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(panel_.Start({PWPANEL}, "pwpanel")); }
  static void TearDownTestSuite() { panel_.Stop(); }
  static bool WaitForLine(const std::string& prefix) { return panel_.WaitForLine(prefix); }
  static std::string Log() { return panel_.Log(); }

  static inline RunningTool panel_;
};

TEST_F(PanelTest, TypingTabSpaceAComboChoiceATabAndEnter) {
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", panel_.Wid()}), 0);
  ASSERT_EQ(RunTool({"xdotool", "type", "hi"}), 0);
  EXPECT_TRUE(WaitForLine("command 10 768")) << Log();  // EN_CHANGE, once per character
  EXPECT_TRUE(WaitForLine("command 10 768")) << Log();
  ASSERT_EQ(RunTool({"xdotool", "key", "Tab", "space"}), 0);
  EXPECT_TRUE(WaitForLine("command 12 0")) << Log();  // the check box's BN_CLICKED
  // The combo (client 170,10 140x22): open it, then the second row of its list.
  ASSERT_EQ(Click(panel_, 190, 20), 0);
  EXPECT_TRUE(WaitForLine("command 14 7")) << Log();  // CBN_DROPDOWN
  ASSERT_EQ(Click(panel_, 190, 33 + 22), 0);
  for (const char* line : {"command 14 1", "command 14 9", "command 14 8"})  // SELCHANGE, SELENDOK, CLOSEUP
    EXPECT_TRUE(WaitForLine(line)) << line << "\n" << Log();
  // On to the tabs, the next tab stop: Right asks, then moves to "Two".
  ASSERT_EQ(RunTool({"xdotool", "key", "Tab", "Right"}), 0);
  EXPECT_TRUE(WaitForLine("notify 15 -552")) << Log();  // TCN_SELCHANGING
  EXPECT_TRUE(WaitForLine("notify 15 -551")) << Log();  // TCN_SELCHANGE
  Grab("pwpanel-screen.png");
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(WaitForLine("command 1 0")) << Log();  // the default button's command
}

TEST_F(PanelTest, AMessageBoxShowsAndItsLetterAnswers) {
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+f", "a"}), 0);
  ASSERT_TRUE(WaitForWindow("pwpanel question")) << Log();
  Grab("pwpanel-box.png");
  ASSERT_EQ(RunTool({"xdotool", "key", "n"}), 0);
  EXPECT_TRUE(WaitForLine("box 7")) << Log();  // IDNO
}

TEST_F(PanelTest, AltFThenReturnChoosesExit) {
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+f", "Return"}), 0);
  EXPECT_TRUE(WaitForLine("command 2 0")) << Log();
  EXPECT_EQ(panel_.WaitForEnd(), 0) << "pwpanel still runs after Exit, or failed";
}

// The open dialog under a UTF-8 locale, over a directory holding a file
// whose name is UTF-8 on disk.
class OpenDialogTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = WorkDir() / "files";
    fs::create_directories(dir_);
    std::ofstream(dir_ / "plain.txt") << "x";
    std::ofstream(dir_ / kUtf8Name) << "x";
    std::string value;
    for (const char* name : {"LC_ALL", "LC_CTYPE"})
      if (sys_GetEnvironment(name, value) == 1 && !value.empty()) env_Set(name, "C.UTF-8");
    env_Set("LANG", "C.UTF-8");
    ASSERT_TRUE(panel_.Start({PWPANEL, "--dir", dir_.string()}, "pwpanel-open"));
  }
  static void TearDownTestSuite() { panel_.Stop(); }
  static bool WaitForLine(const std::string& prefix, std::string* line = nullptr) {
    return panel_.WaitForLine(prefix, line);
  }
  static std::string Log() { return panel_.Log(); }

  static constexpr const char* kUtf8Name = "\xC3\xA9t\xC3\xA9.txt";  // "été.txt"
  static inline fs::path dir_;
  static inline RunningTool panel_;
};

TEST_F(OpenDialogTest, TheListShowsTheUtf8NameAndTheTypedFileComesBack) {
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", panel_.Wid()}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+f", "o"}), 0);
  ASSERT_TRUE(WaitForWindow("Open")) << Log();
  // The list ("&Directory"): its last row is the UTF-8 name (after
  // "plain.txt"); choosing it puts it in the name field, Return opens it.
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+d", "End"}), 0);
  Grab("pwpanel-open.png");
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  std::string line;
  ASSERT_TRUE(WaitForLine("open ", &line)) << Log();
  EXPECT_EQ(line, "open " + (dir_ / kUtf8Name).string());

  ASSERT_EQ(RunTool({"xdotool", "key", "alt+f", "o"}), 0);
  ASSERT_TRUE(WaitForWindow("Open")) << Log();
  ASSERT_EQ(RunTool({"xdotool", "type", "plain.txt"}), 0);
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  ASSERT_TRUE(WaitForLine("open ", &line)) << Log();
  EXPECT_EQ(line, "open " + (dir_ / "plain.txt").string());
}

}  // namespace
