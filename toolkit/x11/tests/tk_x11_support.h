// Room toolkit/x11: the toolkit on a real X server: tkdemo run under Xvfb and
// looked at through screenshots and X input.
//
// What the toolkit's tests on a real X server share: a screenshot kept for
// a person to look at, and closing tkdemo's main window to end it.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "base/sys/proc/sys_process.h"
#include "platform/x11/tests/x11_test_support.h"

namespace tkx11 {

using namespace x11test;

// Grabs the screen into the work directory and keeps a copy under the
// build's toolkit/x11-snapshots; answers the grabbed file.
inline fs::path KeepScreen(const std::string& name) {
  fs::path screen = WorkDir() / name;
  EXPECT_EQ(RunTool({PW_GRAB, screen.string()}), 0);
  fs::path keep = fs::path(KV_BINARY_DIR) / "toolkit" / "x11-snapshots";
  std::error_code ec;
  fs::create_directories(keep, ec);
  fs::copy_file(screen, keep / screen.filename(), fs::copy_options::overwrite_existing, ec);
  return screen;
}

// A tkdemo scene started for a test: its log, process and the log lines
// read so far.
struct Scene {
  fs::path log;
  pid_t pid = 0;
  size_t taken = 0;
  std::string line;  // the scene's own line
};

// Starts tkdemo with a scene option, logging to the work directory, and
// waits for the scene's line (prefix) and the loop's start; false with the
// log in the failure when either does not come.
inline bool StartScene(const std::string& option, const std::string& prefix, Scene& s) {
  s.log = WorkDir() / (option.substr(2) + ".log");
  EXPECT_EQ(sys_StartProgram({TKDEMO, option, "--log", s.log.string()}, s.pid), 0);
  bool ready = WaitForLine(s.log, &s.taken, prefix, &s.line) && WaitForLine(s.log, &s.taken, "event kind=1 ");
  EXPECT_TRUE(ready) << ReadAll(s.log);
  return ready;
}

// Closes the main window: a close event, then the program ends well.
inline void CloseAndWait(const std::string& main_window, const fs::path& log, size_t* taken, pid_t pid) {
  ASSERT_EQ(RunTool({PW_XCLOSE, main_window}), 0);
  EXPECT_TRUE(WaitForLine(log, taken, "event kind=16 ")) << ReadAll(log);
  int status = -1;
  ASSERT_EQ(sys_WaitProgramFor(pid, kWaitMs, status), 0) << "tkdemo still runs 10 s after the close";
  EXPECT_EQ(status, 0);
}

}  // namespace tkx11
