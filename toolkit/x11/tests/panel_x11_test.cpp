// tkdemo's modal panel on a real X server: xdotool types into the edit and
// the password field, moves with Tab, chooses a tab with Right, presses
// Space on a tab page's button and on a radio button, double-clicks a check
// row and presses Enter; the printed events follow each step and the
// closed panel reports what it held. The screen is kept as a picture for a
// person.
#include <gtest/gtest.h>

#include <signal.h>

#include <sstream>

#include "tk_x11_support.h"

namespace {

using namespace tkx11;

TEST(PanelX11Test, TypingTabSpaceATabADoubleClickedCheckRowAndEnter) {
  RunningTool demo;
  ASSERT_TRUE(demo.Start({TKDEMO, "--panel"}, "tkdemo-panel"));
  std::string row_line;
  ASSERT_TRUE(demo.WaitForLine("row ", &row_line)) << demo.Log();
  std::istringstream words(row_line);
  std::string word, row_x, row_y;
  words >> word >> row_x >> row_y;
  ASSERT_EQ(RunTool({"xdotool", "windowfocus", "--sync", demo.Wid()}), 0);

  // The name field has the focus first; each typed character is a change.
  ASSERT_EQ(RunTool({"xdotool", "type", "hi"}), 0);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(demo.WaitForLine("event kind=28 detail=10 ")) << demo.Log();
  ASSERT_EQ(RunTool({"xdotool", "key", "Tab"}), 0);
  ASSERT_EQ(RunTool({"xdotool", "type", "pw"}), 0);
  for (int i = 0; i < 2; ++i) EXPECT_TRUE(demo.WaitForLine("event kind=28 detail=11 ")) << demo.Log();
  // On to the tab control: Right chooses "Advanced" (page 42).
  ASSERT_EQ(RunTool({"xdotool", "key", "Tab", "Right"}), 0);
  EXPECT_TRUE(demo.WaitForLine("event kind=11 detail=42 ")) << demo.Log();
  // Tab leads into the page: Space presses its button, which reports.
  ASSERT_EQ(RunTool({"xdotool", "key", "Tab", "space"}), 0);
  EXPECT_TRUE(demo.WaitForLine("event kind=11 detail=22 ")) << demo.Log();
  // Past the page's edit (a page reports no typing) to the radio button
  // "fast": Space on it reports it checked.
  ASSERT_EQ(RunTool({"xdotool", "key", "Tab", "Tab", "space"}), 0);
  EXPECT_TRUE(demo.WaitForLine("event kind=11 detail=17 ")) << demo.Log();
  // A double click on the row "keep" selects it (row 2), then toggles its
  // box and reports the list's double-click identifier.
  ASSERT_EQ(RunTool({"xdotool", "mousemove", row_x, row_y, "click", "--repeat", "2", "--delay", "80", "1"}), 0);
  EXPECT_TRUE(demo.WaitForLine("event kind=11 detail=13 value=2 ")) << demo.Log();
  EXPECT_TRUE(demo.WaitForLine("event kind=11 detail=14 value=2 ")) << demo.Log();
  KeepScreen("tkdemo-panel.png");

  // Enter presses the default button, which closes the modal panel.
  ASSERT_EQ(RunTool({"xdotool", "key", "Return"}), 0);
  EXPECT_TRUE(demo.WaitForLine("event kind=11 detail=1 ")) << demo.Log();
  std::string result;
  ASSERT_TRUE(demo.WaitForLine("result ", &result)) << demo.Log();
  EXPECT_EQ(result, "result name=hi password-length=2 mode=1 verbose=0 keep=1 page=2");
  EXPECT_EQ(demo.WaitForEnd(), 0) << "tkdemo still runs after its panel closed, or failed";
  demo.Stop();
}

// The end of the session under the modal panel: SIGTERM closes the panel,
// the scene reports what it held and the program ends with exit code 0, as
// closing it by hand does.
TEST(PanelX11Test, SigtermEndsThePanelCleanly) {
  RunningTool demo;
  ASSERT_TRUE(demo.Start({TKDEMO, "--panel"}, "tkdemo-panel-term"));
  ASSERT_TRUE(demo.WaitForLine("row ")) << demo.Log();
  ASSERT_EQ(::kill(demo.Pid(), SIGTERM), 0);
  EXPECT_TRUE(demo.WaitForLine("event kind=16 ")) << demo.Log();
  EXPECT_TRUE(demo.WaitForLine("result ")) << demo.Log();
  EXPECT_EQ(demo.WaitForEnd(), 0) << "tkdemo --panel did not end by itself with exit code 0 on SIGTERM: "
                                  << demo.Log();
  demo.Stop();
}

// The list's check rows show whole boxes, compared with a reference picture
// kept beside this test (reference/).
TEST(PanelX11Test, TheCheckRowsOfTheListMatchTheirReference) {
  RunningTool demo;
  ASSERT_TRUE(demo.Start({TKDEMO, "--panel"}, "tkdemo-panel-rows"));
  std::string line;
  ASSERT_TRUE(demo.WaitForLine("list ", &line)) << demo.Log();
  std::istringstream words(line);
  std::string word;
  Box list;
  words >> word >> list.left >> list.top >> list.right >> list.bottom;
  fs::path screen = KeepScreen("tkdemo-panel-rows.png");
  pw::Surface s;
  ASSERT_TRUE(ReadPng(screen.string(), &s));
  EXPECT_TRUE(MatchesReference(s, list, ReferencePicture(__FILE__, "list-check-rows.png")));
  demo.Stop();
}

}  // namespace
