// The end of a session: a real SIGTERM or SIGHUP to the process reaches
// the program as one event 16 from the message loop, through the main
// frame when there is one.
#include <signal.h>

#include <algorithm>

#include "base/sys/proc/sys_interrupt.h"
#include "toolkit/startup/tests/frame_fixture.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/windows/tk_events.h"
#include "toolkit/frames/tk_frame.h"

namespace {

using tktest::FrameTest;

class EndSignalTest : public FrameTest {
 protected:
  // Runs the loop until the steps are done; answers how many events 16 came.
  int RunAndCountCloses() {
    headless_->QueueStep(10, [] { pw::PostQuitMessage(0); });
    tk_MessageLoop(1);
    return static_cast<int>(std::count(recorder.events.begin(), recorder.events.end(), TK_CLOSE * 100000));
  }
};

TEST_F(EndSignalTest, EachSignalIsOneEvent16FromTheLoop) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{0, 0, 299, 199}, WString("Main"), 0, 0);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(raise(SIGTERM), 0);
  EXPECT_TRUE(recorder.events.empty()) << "nothing is delivered in the handler";
  EXPECT_TRUE(sys_StopRequested()) << "whatever runs until the loop reads it is asked to stop";
  EXPECT_EQ(RunAndCountCloses(), 1);
  sys_ClearStopRequest();
  EXPECT_TRUE(pw::IsWindow(frame->window())) << "the program decides whether to end";
  recorder.events.clear();
  headless_->QueueStep(10, [] { raise(SIGHUP); });
  EXPECT_EQ(RunAndCountCloses(), 1) << "a signal while the loop waits";
  tk_DestroyFrame(frame);
}

TEST_F(EndSignalTest, WithoutAFrameTheProgramGetsIt) {
  ASSERT_EQ(raise(SIGHUP), 0);
  EXPECT_EQ(RunAndCountCloses(), 1);
  sys_ClearStopRequest();
}

// A program busy outside its loop asks whether its main window's close or
// the end of its session waits for the loop; asking takes nothing away.
TEST_F(EndSignalTest, AWaitingCloseIsSeenWithoutBeingTaken) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{0, 0, 299, 199}, WString("Main"), 0, 0);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(tk_CloseWaiting(), 0);
  pw::PostMessageW(frame->window(), pw::WM_CLOSE, 0, 0);
  EXPECT_EQ(tk_CloseWaiting(), 1);
  EXPECT_EQ(tk_CloseWaiting(), 1);
  EXPECT_EQ(RunAndCountCloses(), 1) << "the loop still takes it";
  EXPECT_EQ(tk_CloseWaiting(), 0);
  pw::PostMessageW(nullptr, pw::WM_QUERYENDSESSION, 0, 0);
  EXPECT_EQ(tk_CloseWaiting(), 1);
  tk_DestroyFrame(frame);
}

TEST_F(EndSignalTest, StoppedSignalsAreTheSystemsAgain) {
  tk_StopEndSignals();
  struct sigaction now {};
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
  EXPECT_EQ(tk_WatchEndSignals(), 0);
  sigaction(SIGTERM, nullptr, &now);
  EXPECT_NE(now.sa_handler, SIG_DFL);
}

}  // namespace
