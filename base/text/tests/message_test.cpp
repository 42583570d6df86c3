/*
 * Checks where reports and output lines go. A report must share a bit with the level mask; it then
 * goes to the installed catcher or, without one, to the sink, and a null sink drops it in both
 * cases. Output lines have a catcher of their own and otherwise go to stdout. All of this is
 * global state, so the fixture resets it around each test, and scope objects put back what they
 * replaced. The formatting and the holding back of reports are tested on top of that.
 */
#include "base/text/message.h"
#include "base/text/held_reports.h"
#include "base/text/silence_scope.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Caught {
  std::string text;
  int level;
  bool operator==(const Caught&) const = default;
};

class Recorder : public ReportCatcher {
 public:
  // The text arrives as a view, so it is copied to remain readable after the call.
  void Catch(std::string_view text, int level) override { got.push_back({std::string(text), level}); }
  std::vector<Caught> got;
};

std::vector<Caught> g_sunk;
// A sink is a plain function without an object of its own, hence the global list it writes to.
int RecordingSink(std::string_view text, int level) {
  g_sunk.push_back({std::string(text), level});
  return 0;
}

class MessageTest : public ::testing::Test {
 protected:
  // The reset before a test guards against state from earlier tests in the process; the one in
  // TearDown keeps this test's sink and catcher from outliving it.
  void SetUp() override {
    msg_ResetForTests();
    g_sunk.clear();
  }
  void TearDown() override { msg_ResetForTests(); }
};

TEST_F(MessageTest, MaskFiltersByAnyBit) {
  msg_SetReportSink(RecordingSink);
  msg_SetLevelMask(8);
  struct Case {
    int level;
    bool passes;
  } cases[] = {{4, false}, {8, true}, {12, true}, {16, false}, {2, false}};
  // One common bit is enough: 12 is 8 + 4, so 12 & 8 is not zero and it passes, while 4 & 8 is
  // zero.
  for (const Case& c : cases) {
    g_sunk.clear();
    msg_Report("text", c.level);
    EXPECT_EQ(g_sunk.size(), c.passes ? 1u : 0u) << "level " << c.level;
  }
}

TEST_F(MessageTest, CatcherTakesReportsAndNullSinkSilencesEvenTheCatcher) {
  Recorder catcher;
  msg_SetReportSink(RecordingSink);
  CatcherScope scope(&catcher);
  msg_Report("copy: unknown product: p", MSG_ERROR);
  EXPECT_EQ(catcher.got, (std::vector<Caught>{{"copy: unknown product: p", 8}}));
  EXPECT_TRUE(g_sunk.empty());

  // Null does not bring back a default sink: it silences reports, and the catcher's count stays at
  // 1.
  ReportSinkScope silent(nullptr);
  msg_Report("dropped", MSG_ERROR);
  EXPECT_EQ(catcher.got.size(), 1u);
}

TEST_F(MessageTest, OutputGoesToCatcherWithLevel2ElseStdout) {
  testing::internal::CaptureStdout();
  msg_Output("line one");
  // The newline is added only on the way to stdout; the catcher below gets the bare line.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "line one\n");

  Recorder catcher;
  OutputCatcherScope scope(&catcher);
  msg_Output("line two");
  EXPECT_EQ(catcher.got, (std::vector<Caught>{{"line two", 2}}));
}

TEST_F(MessageTest, NestedInstallsRestoreExactly) {
  Recorder outer, inner;
  ReportCatcher* first = msg_SetCatcher(&outer);
  EXPECT_EQ(first, nullptr);
  {
    // The three scopes are undone in reverse order at the closing brace, which must leave outer as
    // the catcher again.
    CatcherScope scope(&inner);
    LevelMaskScope mask(0);
    ReportSinkScope sink(nullptr);
    EXPECT_EQ(msg_LevelMask(), 0);
  }
  // 63 has the six lowest bits set, the mask that the reset in SetUp leaves.
  EXPECT_EQ(msg_LevelMask(), 63);
  msg_Report("back", MSG_WARNING);
  EXPECT_EQ(outer.got, (std::vector<Caught>{{"back", 4}}));
  EXPECT_TRUE(inner.got.empty());
  // Setting a catcher returns the one before, so outer comes back here and the initial null is
  // installed again.
  EXPECT_EQ(msg_SetCatcher(first), &outer);
}

TEST_F(MessageTest, SilenceSwallowsWhatItNamesAndRestoresTheCatchers) {
  Recorder reports, lines;
  CatcherScope report_scope(&reports);
  OutputCatcherScope line_scope(&lines);
  struct Case {
    SilenceScope::What what;
    bool reports_pass;
    bool lines_pass;
  } cases[] = {{SilenceScope::What::kReports, false, true},
               {SilenceScope::What::kLines, true, false},
               {SilenceScope::What::kReportsAndLines, false, false}};
  for (const Case& c : cases) {
    reports.got.clear();
    lines.got.clear();
    {
      // The silence ends with this inner block, so the "after" calls must reach both recorders
      // again.
      SilenceScope quiet(c.what);
      msg_Report("inside", MSG_ERROR);
      msg_Output("inside");
    }
    EXPECT_EQ(reports.got.size(), c.reports_pass ? 1u : 0u);
    EXPECT_EQ(lines.got.size(), c.lines_pass ? 1u : 0u);
    msg_Report("after", MSG_ERROR);
    msg_Output("after");
    EXPECT_EQ(reports.got.back(), (Caught{"after", MSG_ERROR}));
    EXPECT_EQ(lines.got.back(), (Caught{"after", 2}));
  }
}

TEST_F(MessageTest, FormattedReportIsNeverCut) {
  msg_SetReportSink(RecordingSink);
  std::string long_name(1000, 'x');
  // The std::string is passed to %s directly, without c_str(); the report must carry all 1000
  // characters.
  msg_ReportF(MSG_ERROR, "%s: unknown product: %s", "release product", long_name);
  ASSERT_EQ(g_sunk.size(), 1u);
  EXPECT_EQ(g_sunk[0].text, "release product: unknown product: " + long_name);
}

// A name whose escape holds a zero byte (U+0400 is ESC 0x04 0x00, U+4E00 is
// ESC 0x4E 0x00) is formatted whole: cut at the zero, its open escape would
// take the next bytes of the message for another character.
TEST_F(MessageTest, FormattedTextArgumentsAreTakenWhole) {
  using namespace std::string_literals;
  // The s suffix keeps the zero byte in the string's length. The literal is split before "d.mk"
  // because "d" is a hex digit and would be read as part of the \x00 escape.
  const std::string cyrillic = "/tmp/\x1B\x04\x00"s "d.mk";
  const std::string cjk = "/tmp/\x1B\x4E\x00"s ".grm";
  EXPECT_EQ(msg_Format("Tolbun: %s written", cyrillic), "Tolbun: " + cyrillic + " written");
  EXPECT_EQ(msg_Format("Open file: %s: %s", cjk, std::string_view("No such file")),
            "Open file: " + cjk + ": No such file");
  msg_SetReportSink(RecordingSink);
  msg_ReportF(MSG_WARNING, "no such entry at the %s level: %s", "PERSONAL", cyrillic);
  ASSERT_EQ(g_sunk.size(), 1u);
  EXPECT_EQ(g_sunk[0].text, "no such entry at the PERSONAL level: " + cyrillic);
}

// Everything else reads as printf writes it: a C string up to its NUL (and
// no further than a precision), widths, flags, and numbers in the width
// they were handed over in.
TEST_F(MessageTest, FormattedNumbersAndCStringsReadAsPrintfWritesThem) {
  // This array has no closing NUL: the precision 3 given for %.*s is what stops the read after
  // "c".
  const char unterminated[3] = {'a', 'b', 'c'};
  const char c_string[] = "ab\0cd";
  // A star takes its width from the argument before the value: %*d with 4 and 7 gives three blanks
  // and 7, and %0*lld with 5 and 12 gives 00012.
  const std::string shown = msg_Format(
      "[%s|%.*s|%.2s|%5s|%-5s|%*d|%-4d|%+d|%u|%x|%02X|%lld|%zu|%03o|%0*lld|%c|%.0f|%g|%%|%s]", c_string, 3,
      unterminated, "xyz", "ab", "ab", 4, 7, 7, 7, 4000000000u, -1, 10, -5LL, std::size_t{42}, 8, 5, 12LL, 'q', 2.5,
      0.25, std::string("whole"));
  char expected[200];
  // The expected text comes from snprintf itself, so rounding and number forms match the platform.
  // The std::string is replaced by a C string, which is all that snprintf can take.
  std::snprintf(expected, sizeof expected,
                "[%s|%.*s|%.2s|%5s|%-5s|%*d|%-4d|%+d|%u|%x|%02X|%lld|%zu|%03o|%0*lld|%c|%.0f|%g|%%|%s]", c_string, 3,
                unterminated, "xyz", "ab", "ab", 4, 7, 7, 7, 4000000000u, -1, 10, -5LL, std::size_t{42}, 8, 5, 12LL,
                'q', 2.5, 0.25, "whole");
  EXPECT_EQ(shown, expected);
}

TEST_F(MessageTest, HeldReportsArePassedOnInOrderOrDropped) {
  Recorder catcher;
  CatcherScope scope(&catcher);
  {
    HeldReports held;
    msg_Report("first", MSG_ERROR);
    msg_Report("second", MSG_WARNING);
    EXPECT_TRUE(catcher.got.empty()) << "held until the caller decides";
    // Pass hands both reports to the catcher in the order they were made; a report made later in
    // the scope still arrives, behind them.
    held.Pass();
    msg_Report("after the pass", MSG_ERROR);
  }
  {
    HeldReports held;
    msg_Report("dropped", MSG_ERROR);
    held.Drop();
  }
  {
    // Neither Pass nor Drop is called here, so the end of the scope decides, and it passes the
    // report on.
    HeldReports held;
    msg_Report("passed at the end of the scope", MSG_ERROR);
  }
  EXPECT_EQ(catcher.got, (std::vector<Caught>{{"first", 8},
                                              {"second", 4},
                                              {"after the pass", 8},
                                              {"passed at the end of the scope", 8}}));
}

}  // namespace
