// Standard controls and the menu bar on a real X server: pwpanel's
// controls driven by xdotool report the notifications a person's input
// gives, and Alt+F then Return chooses File > Exit.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "x11_test_support.h"

namespace {

using namespace x11test;

class PanelTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    log_ = WorkDir() / "pwpanel.log";
    ASSERT_EQ(sys_StartProgram({PWPANEL, "--log", log_.string()}, pid_), 0);
    std::string ready;
    ASSERT_TRUE(WaitForLine("ready ", &ready)) << "pwpanel did not show its window within 10 s:\n" << ReadAll(log_);
    std::istringstream in(ready);
    std::string word;
    in >> word >> wid_ >> x_ >> y_;
  }
  static void TearDownTestSuite() {
    if (pid_ > 0) sys_StopProgram(pid_);
    pid_ = 0;
  }
  static bool WaitForLine(const std::string& prefix, std::string* line = nullptr) {
    return x11test::WaitForLine(log_, &taken_, prefix, line);
  }
  static std::string At(int dx, int dy) { return std::to_string(x_ + dx) + " " + std::to_string(y_ + dy); }
  static int Click(int dx, int dy) {
    return RunTool({"xdotool", "mousemove", std::to_string(x_ + dx), std::to_string(y_ + dy), "click", "1"});
  }

  static inline fs::path log_;
  static inline pid_t pid_ = 0;
  static inline size_t taken_ = 0;
  static inline std::string wid_;
  static inline int x_ = 0;
  static inline int y_ = 0;
};

TEST_F(PanelTest, TypingTabSpaceAComboChoiceAndEnter) {
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", wid_}), 0);
  ASSERT_EQ(RunTool({"xdotool", "type", "hi"}), 0);
  EXPECT_TRUE(WaitForLine("command 10 768")) << ReadAll(log_);  // EN_CHANGE, once per character
  EXPECT_TRUE(WaitForLine("command 10 768")) << ReadAll(log_);
  ASSERT_EQ(RunTool({"xdotool", "key", "Tab", "space"}), 0);
  EXPECT_TRUE(WaitForLine("command 12 0")) << ReadAll(log_);  // the check box's BN_CLICKED
  // The combo (client 170,10 140x22): open it, then the second row of its list.
  ASSERT_EQ(Click(190, 20), 0);
  EXPECT_TRUE(WaitForLine("command 14 7")) << ReadAll(log_);  // CBN_DROPDOWN
  ASSERT_EQ(Click(190, 33 + 22), 0);
  for (const char* line : {"command 14 1", "command 14 9", "command 14 8"})  // SELCHANGE, SELENDOK, CLOSEUP
    EXPECT_TRUE(WaitForLine(line)) << line << "\n" << ReadAll(log_);
  fs::path shot = WorkDir() / "pwpanel-screen.png";
  ASSERT_EQ(RunTool({PW_GRAB, shot.string()}), 0);
  KeepForAPerson(shot);
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(WaitForLine("command 1 0")) << ReadAll(log_);  // the default button's command
}

TEST_F(PanelTest, AltFThenReturnChoosesExit) {
  ASSERT_EQ(RunTool({"xdotool", "key", "alt+f", "Return"}), 0);
  EXPECT_TRUE(WaitForLine("command 2 0")) << ReadAll(log_);
  int status = -1;
  ASSERT_EQ(sys_WaitProgramFor(pid_, kWaitMs, status), 0) << "pwpanel still runs after Exit";
  pid_ = 0;
  EXPECT_EQ(status, 0);
}

}  // namespace
