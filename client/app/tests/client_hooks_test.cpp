// The hooks the client installs: the query observer shows a query in the
// abort dialog and its hits in the product window's footer; the launcher
// starts programs with their arguments whole.
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "base/sys/tests/program_runner.h"
#include "base/sys/tests/tool_run.h"
#include "client/app/client_hooks.h"
#include "platform/controls/dialog.h"
#include "platform/core/message.h"
#include "toolkit/frames/tk_canvas.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_dialogs.h"

namespace {

// Drives the two hooks directly, with no client running around them. One reporter is followed
// before and after SetWindows, because that call decides whether Begin opens the abort dialog and
// Step writes to the footer. For the launcher, a shell writes down the arguments it got and then
// creates a marker file, which the test polls for.
class HooksTest : public tktest::ToolkitTest {};

TEST_F(HooksTest, TheReporterShowsTheQueryOnlyOnceItsWindowsAreKnown) {
  FrameWindow* frame = tk_CreateMainFrame(Rect{0, 0, 399, 299}, WString("Products"), 1, 0);
  ASSERT_NE(frame, nullptr);
  ASSERT_NE(frame->footer(), nullptr);
  CanvasView* canvas = tk_CreateCanvas(frame, 45, 0, -1);
  ASSERT_NE(canvas, nullptr);
  tk_SetFooterTexts(frame, WString("left"), WString("right"));

  QueryProgressReporter reporter;
  reporter.Begin("Searching ...", "KVQuery");
  EXPECT_EQ(tk_AbortDialogWindow(), nullptr) << "no window known: no dialog";
  // With no window known the count is dropped: field 0 keeps "left" and does not become "3".
  reporter.Step(3);
  EXPECT_EQ(frame->footer()->text(0), WString("left"));
  EXPECT_EQ(reporter.IsCancelled(), 0);

  reporter.SetWindows(frame, canvas);
  reporter.Begin("Searching ...", "KVQuery");
  ASSERT_NE(tk_AbortDialogWindow(), nullptr);
  reporter.Step(12);
  EXPECT_EQ(frame->footer()->text(0), WString("12"));
  EXPECT_EQ(frame->footer()->text(1), WString("right")) << "the right text stays";
  EXPECT_EQ(reporter.IsCancelled(), 0);
  // SendMessageW returns only after the dialog has handled the command, so IsCancelled can be read
  // on the next line without running a message loop.
  pw::SendMessageW(tk_AbortDialogWindow(), pw::WM_COMMAND, pw::IDCANCEL, 0);
  EXPECT_NE(reporter.IsCancelled(), 0) << "Cancel pressed";
  reporter.End();
  EXPECT_EQ(tk_AbortDialogWindow(), nullptr);
  tk_DestroyFrame(frame);
}

TEST_F(HooksTest, TheLauncherKeepsEveryArgumentWhole) {
  consoletest::TempTree tree;
  const std::string out = tree.Path("args.txt");
  const std::string done = tree.Path("done");
  // The "sh" that follows this text becomes the shell's $0, so "$@" starts at "a b". The touch
  // comes after the printf, so args.txt is complete once the marker exists.
  const std::string program = "printf '%s\\n' \"$@\" > '" + out + "'; touch '" + done + "'";
  ClientProgramLauncher launcher;
  launcher.ForkArgs({"sh", "-c", program, "sh", "a b", "q\"uote", "", "back\\slash"});
  // At most 200 waits of 25 ms, about five seconds; after that the check below fails instead of
  // the test hanging.
  for (int i = 0; i < 200 && !std::filesystem::exists(done); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_EQ(tooltest::ReadFile(out), "a b\nq\"uote\n\nback\\slash\n");

  // ForkApp splits its command line at blanks, quotes grouping.
  std::filesystem::remove(done);
  // The quotes must keep touch and its path together as the one argument of -c. Split at the
  // blank, the shell would run touch without a file and the marker would not come back.
  launcher.ForkApp("sh -c \"touch '" + done + "'\"");
  for (int i = 0; i < 200 && !std::filesystem::exists(done); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
  }
  EXPECT_TRUE(std::filesystem::exists(done));
  EXPECT_TRUE(answers_->shown.empty()) << "no Orva - Error box";
}

}  // namespace
