// Message boxes through the report and output sinks, the debug window's
// list of 500 lines, its clearing and reopening, and the assertion box.
#include <signal.h>

#include "platform/controls/controls.h"
#include "platform/core/message.h"
#include "platform/core/window.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_debug.h"

namespace {

using tktest::Narrow;
using tktest::ToolkitTest;
using DebugTest = ToolkitTest;

// Drives the toolkit's message boxes, debug window and assertion box and reads back what they
// showed. Boxes go through `answers_`, which records title and text in `shown` and takes the
// button to answer with from `codes`, so an answer must be queued before the call that asks. The
// debug window is created by the first line written to it and is read with list box messages. This
// helper needs an index that exists, since the list's error value would be taken for a length.
std::string ListText(pw::HWND list, int i) {
  int n = static_cast<int>(pw::SendMessageW(list, pw::LB_GETTEXTLEN, static_cast<pw::WPARAM>(i), 0));
  // LB_GETTEXTLEN leaves out the closing zero that LB_GETTEXT writes, so the buffer has one
  // character more and is cut back afterwards.
  std::u16string s(static_cast<size_t>(n) + 1, u'\0');
  pw::SendMessageW(list, pw::LB_GETTEXT, static_cast<pw::WPARAM>(i), reinterpret_cast<pw::LPARAM>(s.data()));
  s.resize(static_cast<size_t>(n));
  return Narrow(s);
}

TEST_F(DebugTest, SeveritiesGiveTheirTitles) {
  struct Case {
    int severity;
    const char16_t* title;
  } cases[] = {{1, u"Orva"}, {2, u"Orva - Information"}, {4, u"Orva - Warning"}, {8, u"Orva - Error"},
               {16, u"Orva - Error"}};
  for (const Case& c : cases) util_ShowMessage(stderr, "text", c.severity);
  // A hard stop, because the loop below indexes five entries.
  ASSERT_EQ(answers_->shown.size(), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(answers_->shown[i].title, cases[i].title);
}

TEST_F(DebugTest, ReportsAndOutputNoCatcherTakesBecomeBoxes) {
  // Has to come before the reports, which become boxes through these sinks.
  tk_InstallClientSinks();
  msg_Report("Cannot open the file", MSG_ERROR);
  msg_Output("a result line");
  msg_Report("just so", MSG_INFO);
  ASSERT_EQ(answers_->shown.size(), 3u);
  EXPECT_EQ(answers_->shown[0].title, u"Orva - Error");
  EXPECT_EQ(answers_->shown[0].text, u"Cannot open the file");
  EXPECT_EQ(answers_->shown[1].title, u"Orva - Error") << "output comes up with severity 8";
  EXPECT_EQ(answers_->shown[1].text, u"a result line");
  EXPECT_EQ(answers_->shown[2].title, u"Orva - Information");
}

TEST_F(DebugTest, TheDebugWindowKeepsTheLast500LinesNewestSelected) {
  for (int i = 1; i <= 501; ++i) dbg_DebugWindow("line %d", i);
  pw::HWND list = dbg_DebugListHandle();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(pw::SendMessageW(list, pw::LB_GETCOUNT, 0, 0), 500);
  EXPECT_EQ(ListText(list, 0), "line 2");
  EXPECT_EQ(ListText(list, 499), "line 501");
  EXPECT_EQ(pw::SendMessageW(list, pw::LB_GETCURSEL, 0, 0), 499);
  pw::HWND window = dbg_DebugWindowHandle();
  char16_t title[64];
  pw::GetWindowTextW(window, title, 64);
  EXPECT_EQ(std::u16string(title), u"Orva Debug Window");
  pw::RECT r;
  pw::GetWindowRect(window, &r);
  pw::RECT area;
  pw::SystemParametersInfoW(pw::SPI_GETWORKAREA, 0, &area, 0);
  // On a work area of 1024 by 768 at 0,0 the window lies at 512,576 and is 512 by 192. Multiplying
  // by 3 before dividing matters: a height of 770 gives 577, not 576.
  int width = area.right - area.left, height = area.bottom - area.top;
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right - r.left, r.bottom - r.top}),
            (std::vector<int>{area.left + width / 2, area.top + 3 * height / 4, width / 2, height / 4}));
}

TEST_F(DebugTest, ClearDebugEmptiesAndACloseMakesANewEmptyWindowInTheSamePlace) {
  dbg_DebugWindow("%s", "one");
  dbg_DebugWindow("%s", "two");
  pw::HWND window = dbg_DebugWindowHandle();
  pw::RECT before;
  // Read while the first window still exists, as its place is compared after it has been
  // destroyed.
  pw::GetWindowRect(window, &before);
  // Command 200 empties the list; the 0 says that the window handled it.
  EXPECT_EQ(pw::SendMessageW(window, pw::WM_SYSCOMMAND, 200, 0), 0);
  EXPECT_EQ(pw::SendMessageW(dbg_DebugListHandle(), pw::LB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(pw::IsWindow(window)) << "clearing keeps the window open";
  pw::DestroyWindow(window);
  // The toolkit forgets the handles with the window, so later code asks for them again instead of
  // using `window`.
  EXPECT_EQ(dbg_DebugWindowHandle(), nullptr);
  dbg_DebugWindow("after %d", 3);
  ASSERT_NE(dbg_DebugWindowHandle(), nullptr);
  // One line, not three: the earlier lines do not come back with the new window.
  EXPECT_EQ(pw::SendMessageW(dbg_DebugListHandle(), pw::LB_GETCOUNT, 0, 0), 1);
  EXPECT_EQ(ListText(dbg_DebugListHandle(), 0), "after 3");
  pw::RECT after;
  pw::GetWindowRect(dbg_DebugWindowHandle(), &after);
  EXPECT_EQ((std::vector<int>{before.left, before.top, before.right, before.bottom}),
            (std::vector<int>{after.left, after.top, after.right, after.bottom}));
}

TEST_F(DebugTest, AssertionsGoOnWithOkAndTrapWithCancel) {
  answers_->codes.push_back(pw::IDOK);
  dbg_Assert("ole2_dxferobject.cpp", 42, "format != 0");
  ASSERT_EQ(answers_->shown.size(), 1u);
  EXPECT_EQ(answers_->shown[0].kind, pw::AnswerKind::kAssertion);
  // rfind from position 0 with result 0 tests how the title begins and leaves its end open.
  EXPECT_EQ(Narrow(answers_->shown[0].title).rfind("Assertion in Process: toolkit_tests File: ole2_dxferobject.cpp", 0),
            0u);
  // The text compared stops before the process id, which differs from run to run.
  EXPECT_NE(Narrow(answers_->shown[0].text).find("Line Number=42, Process id="), std::string::npos);
  EXPECT_NE(Narrow(answers_->shown[0].text).find("\nExpression = format != 0\n"), std::string::npos);
  // This style runs the test program anew for the child instead of continuing from a fork of the
  // current process.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The cancel answer is queued inside the child, so the parent's answers stay as they were. If
  // the assertion returned, exit(0) would end the child without a signal and the check would fail.
  EXPECT_EXIT(
      {
        answers_->codes.push_back(pw::IDCANCEL);
        dbg_Assert("x.cpp", 1, "0");
        std::exit(0);
      },
      ::testing::KilledBySignal(SIGTRAP), "");
}

}  // namespace
