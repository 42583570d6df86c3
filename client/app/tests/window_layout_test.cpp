// The window-layout file: what the reader takes from a file's lines, what
// the writer puts there, and what a record does to a window.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/sys/sys_env.h"
#include "base/text/rect.h"
#include "base/sys/tests/program_runner.h"
#include "base/sys/tests/tool_run.h"
#include "client/app/window_layout.h"
#include "toolkit/frames/tk_frame.h"
#include "toolkit/startup/tests/tk_fixture.h"
#include "toolkit/windows/tk_window.h"

namespace {

using tooltest::ReadFile;
using tooltest::WriteFile;

// The records as the text of their set fields, "-" for unset.
std::string Show(const WindowLayout& r) {
  // The sentinel is compared before formatting, so 0 and negative numbers print as numbers and
  // only the unset value becomes "-".
  auto one = [](std::int32_t v) { return v == kLayoutUnset ? std::string("-") : std::to_string(v); };
  // Five fields come out in the order x, y, w, h, bindericons. The record's maximized field is
  // left out, so a test that cares about it has to read the field itself.
  return one(r.x) + " " + one(r.y) + " " + one(r.w) + " " + one(r.h) + " " + one(r.bindericons);
}

// The reader's status together with the three records it filled, so that a test row can check what
// a line changed and what it left alone.
struct Parsed {
  int status;
  WindowLayout product, version, log;
};

// Feeds the lines to the reader through a callback, one per call. With with_version false the
// reader gets a null version record, and out.version keeps its unset defaults.
Parsed Parse(const std::vector<std::string>& lines, bool with_version = true) {
  Parsed out{};
  std::size_t next = 0;
  out.status = layout_ParseLines(
      "sorvelain",
      [&](std::string& line) {
        // -2 means that the lines are used up. The reader turns it into status 0, unlike -1, which
        // it hands back as a failed read.
        if (next == lines.size()) return -2;
        line = lines[next++];
        return 0;
      },
      &out.product, with_version ? &out.version : nullptr, &out.log);
  return out;
}

TEST(LayoutLinesTest, ReaderCases) {
  // The three expected strings are in the form Show gives: x, y, w, h, bindericons.
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    const char* product;
    const char* version;
    const char* log;
  };
  // The value is read as a leading integer: "12px" gives 12, "-0" gives 0 and "+42" gives 42,
  // while "px" and "+-4" hold no number and leave the field unset. 99999999999 does not fit 32
  // bits and is dropped, not clamped. A foreign prefix ends the reading with status 0, even when
  // lines of the right prefix follow it.
  const Case cases[] = {
      {"a width alone", {"sorvelain.productwindow.w: 800"}, "- - 800 - -", "- - - - -", "- - - - -"},
      {"keys ignore case", {"Sorvelain.ProductWindow.X: 5"}, "5 - - - -", "- - - - -", "- - - - -"},
      {"a key without value", {"sorvelain.productwindow.x:", "sorvelain.productwindow.y:   "}, "- - - - -",
       "- - - - -", "- - - - -"},
      {"a comment between keys",
       {"sorvelain.logwindow.x: 1", "%sorvelain.logwindow.y: 2", "", "  \t", "sorvelain.logwindow.h: 3"},
       "- - - - -", "- - - - -", "1 - - 3 -"},
      {"another prefix first ends the reading",
       {"other.productwindow.x: 9", "sorvelain.productwindow.x: 5"}, "- - - - -", "- - - - -", "- - - - -"},
      {"another prefix later keeps what came before",
       {"sorvelain.productwindow.x: 5", "kivrasto.logwindow.x: 7", "sorvelain.productwindow.y: 6"},
       "5 - - - -", "- - - - -", "- - - - -"},
      {"every window and field",
       {"sorvelain.productwindow.x: 10", "sorvelain.productwindow.y: 20", "sorvelain.productwindow.w: 600",
        "sorvelain.productwindow.h: 400", "sorvelain.productwindow.bindericons: 1", "sorvelain.versionwindow.x: -3",
        "  sorvelain.logwindow.h:+42"},
       "10 20 600 400 1", "-3 - - - -", "- - - 42 -"},
      {"leading integer of the value; signs; numbers past 32 bits stay out",
       {"sorvelain.productwindow.x: 12px", "sorvelain.productwindow.y: px", "sorvelain.productwindow.w: 99999999999",
        "sorvelain.productwindow.h: +-4", "sorvelain.logwindow.x: -0"},
       "12 - - - -", "- - - - -", "0 - - - -"},
      {"other sections and keys are skipped",
       {"sorvelain.mainwindow.x: 1", "sorvelain.productwindow.z: 2", "sorvelain.productwindow.xx: 3",
        "sorvelain.productwindow x: 4", "sorvelain.productwindow.w: 5"},
       "- - 5 - -", "- - - - -", "- - - - -"},
      {"the value keeps its case, the key is folded up to the first colon",
       {"SORVELAIN.LOGWINDOW.W: 7:X"}, "- - - - -", "- - - - -", "- - 7 - -"},
  };
  for (const Case& c : cases) {
    Parsed p = Parse(c.lines);
    EXPECT_EQ(p.status, 0) << c.what;
    EXPECT_EQ(Show(p.product), c.product) << c.what;
    EXPECT_EQ(Show(p.version), c.version) << c.what;
    EXPECT_EQ(Show(p.log), c.log) << c.what;
  }
}

// Fields taken before the failure stay in the record, so a caller that sees -1 may hold a partly
// filled one.
TEST(LayoutLinesTest, AFailedReadEndsWithItsStatusAndAMissingRecordIsSkipped) {
  WindowLayout product;
  int calls = 0;
  int status = layout_ParseLines(
      "sorvelain",
      [&](std::string& line) {
        line = "sorvelain.productwindow.x: 4";
        // The second call fills the line as well but reports failure; the status decides.
        return ++calls == 1 ? 0 : -1;
      },
      &product, nullptr, nullptr);
  EXPECT_EQ(status, -1);
  EXPECT_EQ(product.x, 4);
  // The version line comes first on purpose: with no record to put it in, the reader must pass
  // over it and still reach the product line.
  Parsed p = Parse({"sorvelain.versionwindow.x: 1", "sorvelain.productwindow.x: 2"}, false);
  EXPECT_EQ(Show(p.version), "- - - - -");
  EXPECT_EQ(p.product.x, 2);
}

TEST(LayoutLinesTest, WriterOrderAndUnsetFields) {
  WindowLayout product{10, 20, 600, 400, kLayoutUnset};
  // bindericons is 0 here, which counts as set and is written; only kLayoutUnset suppresses a
  // line.
  WindowLayout log{kLayoutUnset, 5, kLayoutUnset, kLayoutUnset, 0};
  std::vector<std::string> lines = layout_Format("sorvelain", &product, nullptr, &log);
  std::vector<std::string> expected = {"sorvelain.productwindow.x: 10", "sorvelain.productwindow.y: 20",
                                       "sorvelain.productwindow.w: 600", "sorvelain.productwindow.h: 400",
                                       "sorvelain.logwindow.y: 5", "sorvelain.logwindow.bindericons: 0"};
  EXPECT_EQ(lines, expected) << "no version lines when the version record is not given";
  // The name "sorvelain" maps to a file name of its own, while "fensil" simply gets ".cfg"
  // appended. The prefix inside the file is still "sorvelain".
  EXPECT_EQ(layout_FileName("sorvelain"), "kivrasto.cfg");
  EXPECT_EQ(layout_FileName("fensil"), "fensil.cfg");
}

// A layout file is outside input: whatever it holds, a window fits the
// screen, keeps a usable size and some of it stays on the screen.
TEST(LayoutFitTest, HostileRecordsFitTheScreen) {
  struct Case {
    const char* what;
    WindowLayout record;
    const char* fitted;
  };
  // The ends of the 32-bit range make sums such as x + w overflow if they are formed in 32 bits.
  constexpr std::int32_t kMax = INT32_MAX;
  constexpr std::int32_t kMin = INT32_MIN;
  // On a 1024 by 768 screen, a window too far right or down is pulled back whole: x 1000 with
  // width 300 becomes 1024 - 300 = 724. To the left and top it may hang off as long as 50 pixels
  // remain: width 300 stops at 50 - 300 = -250, height 768 at -718. Without a size the least one,
  // 100 by 60, is assumed, which gives x = 50 - 100 = -50 and y = 768 - 60 = 708.
  const Case cases[] = {
      {"a sane record stays", {10, 20, 600, 400, 1}, "10 20 600 400 1"},
      {"unset fields stay unset", {}, "- - - - -"},
      {"huge sizes become the screen's", {0, 0, 100000, 20000, kLayoutUnset}, "0 0 1024 768 -"},
      {"past the right edge comes back whole", {1000, 700, 300, 200, kLayoutUnset}, "724 568 300 200 -"},
      {"tiny sizes become the least", {5, 5, 1, 2, kLayoutUnset}, "5 5 100 60 -"},
      {"0 and negative sizes stay for Apply to ignore", {5, 5, 0, -7, kLayoutUnset}, "5 5 0 -7 -"},
      {"a little off the left and top stays", {-20, -10, 300, 200, kLayoutUnset}, "-20 -10 300 200 -"},
      {"far off every side comes back", {-100000, 100000, 300, 200, kLayoutUnset}, "-250 568 300 200 -"},
      {"the extremes of 32 bits", {kMax, kMin, kMax, kMax, kLayoutUnset}, "0 -718 1024 768 -"},
      {"a place without a size keeps the least size in sight", {kMin, kMax, kLayoutUnset, kLayoutUnset, 0},
       "-50 708 - - 0"},
  };
  for (const Case& c : cases) EXPECT_EQ(Show(layout_Fit(c.record, 1024, 768)), c.fitted) << c.what;
}

// Load and Save take no path and find the file through the environment, so the fixture points HOME
// at a temporary directory for the length of a test.
class LayoutFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* home = std::getenv("HOME");
    // A std::string must not be built from a null pointer, hence the empty text when HOME is not
    // set.
    saved_home_ = home != nullptr ? home : "";
    home_ = tree_.Dir("home");
    env_Set("HOME", home_);
    ::unsetenv("ORVA_HOME");
  }
  // The environment belongs to the whole process, so later tests would otherwise see the temporary
  // directory as their home.
  void TearDown() override { env_Set("HOME", saved_home_); }
  std::string File() const { return home_ + "/kivrasto.cfg"; }

  consoletest::TempTree tree_;
  std::string home_;
  std::string saved_home_;
};

TEST_F(LayoutFileTest, RoundTripThroughTheHomeFile) {
  WindowLayout product, version, log;
  EXPECT_EQ(LoadWindowLayouts(&product, &version, &log), 0) << "no file is no error";
  EXPECT_EQ(Show(product), "- - - - -");
  product = {10, 20, 600, 400, kLayoutUnset};
  version = {-5, 0, 600, 300, kLayoutUnset};
  // A size of 1 by 2 is below the least that layout_Fit allows, yet it comes back unchanged:
  // saving and loading do not fit the record.
  log = {700, 10, 1, 2, kLayoutUnset};
  ASSERT_EQ(SaveWindowLayouts(&product, &version, &log), 0);
  std::string text = ReadFile(File());
  // Each of the two lines has 29 characters and CR LF, 31 in all, so 62 covers exactly both.
  EXPECT_EQ(text.substr(0, 62), "sorvelain.productwindow.x: 10\r\nsorvelain.productwindow.y: 20\r\n");
  WindowLayout p2, v2, l2;
  // The saved product record had no bindericons, so the file has no line for it. A 3 that survived
  // the load would show that old contents leak through.
  p2.bindericons = 3;
  EXPECT_EQ(LoadWindowLayouts(&p2, &v2, &l2), 0);
  EXPECT_EQ(Show(p2), "10 20 600 400 -") << "loading starts from unset records";
  EXPECT_EQ(Show(v2), "-5 0 600 300 -");
  EXPECT_EQ(Show(l2), "700 10 1 2 -");
  // A file written by hand with LF line ends reads the same.
  WriteFile(File(), "% saved by hand\nsorvelain.logwindow.w: 640\n");
  // l2 still holds 700 10 1 2 from the load before; the expected text shows that those values are
  // cleared too. The leading "%" line does not count as a foreign prefix.
  EXPECT_EQ(LoadWindowLayouts(&p2, &v2, &l2), 0);
  EXPECT_EQ(Show(l2), "- - 640 - -");
}

// Run by the test below as another account: the write must fail.
TEST(LayoutWriteChild, WritesIntoTheHomeDirectory) {
  // The variable is set by the parent test alone, so an ordinary run of the whole program skips
  // this one.
  if (std::getenv("KV_LAYOUT_WRITE_CHILD") == nullptr) GTEST_SKIP() << "run by AFailedWriteLeavesTheOldFile";
  WindowLayout product{1, 2, 3, 4, kLayoutUnset};
  // The result reaches the parent through this process's exit code and output.
  EXPECT_EQ(SaveWindowLayouts(&product, nullptr, nullptr), -1);
}

TEST_F(LayoutFileTest, AFailedWriteLeavesTheOldFile) {
  if (::geteuid() != 0) GTEST_SKIP() << "another account needs root";
  const std::string old_text = "sorvelain.productwindow.x: 77\r\n";
  // Written while still root. The modes set next let other accounts enter the directory and read
  // the file but not write, so the child can reach the old file and can neither change it nor
  // create one beside it.
  WriteFile(File(), old_text);
  ::chmod(tree_.Root().c_str(), 0755);
  ::chmod(home_.c_str(), 0755);
  ::chmod(File().c_str(), 0644);
  // readlink adds no terminating zero and returns the length, so the buffer is cut to that length
  // afterwards.
  std::string self(4096, '\0');
  ssize_t n = ::readlink("/proc/self/exe", self.data(), self.size());
  ASSERT_GT(n, 0);
  self.resize(static_cast<std::size_t>(n));
  // The child gets exactly these variables. HOME leads it to the same file, and ORVATMP names the
  // same directory, which is the one listed at the end.
  consoletest::Environment env = consoletest::Environment::Exactly(
      {"HOME=" + home_, "KV_LAYOUT_WRITE_CHILD=1", "PATH=/usr/bin:/bin", "ORVATMP=" + home_});
  // setpriv drops to user and group 65534 and then runs this same test program, filtered to the
  // one child test.
  consoletest::RunResult run =
      consoletest::RunProgram("/usr/bin/setpriv",
                              {"--reuid=65534", "--regid=65534", "--clear-groups", self,
                               "--gtest_filter=LayoutWriteChild.WritesIntoTheHomeDirectory"},
                              env, "/", "", std::string("/dev/null"), 30);
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  // An exit code of 0 is not enough: a skipped test, or a filter that matches nothing, ends with 0
  // as well. This line appears only if the child test really ran.
  EXPECT_NE(run.out.find("[  PASSED  ] 1 test"), std::string::npos) << run.out;
  EXPECT_EQ(ReadFile(File()), old_text);
  std::vector<std::string> left;
  // The whole directory is compared, so a leftover under any name fails the test.
  for (const auto& entry : std::filesystem::directory_iterator(home_)) left.push_back(entry.path().filename());
  EXPECT_EQ(left, std::vector<std::string>{"kivrasto.cfg"}) << "no temporary file stays";
}

// Adds nothing to the toolkit fixture but a suite name of its own.
class LayoutApplyTest : public tktest::ToolkitTest {};

TEST_F(LayoutApplyTest, ApplyTakesTheSetFieldsAndCaptureReadsThemBack) {
  // Rect corners are inclusive: 30 to 329 is a width of 300, 40 to 239 a height of 200.
  FrameWindow* frame = tk_CreateMainFrame(Rect{30, 40, 329, 239}, WString("Layout"), 1, 0);
  ASSERT_NE(frame, nullptr);
  WindowLayout seen;
  seen.bindericons = 7;
  seen.Capture(frame);
  EXPECT_EQ(Show(seen), "30 40 300 200 7") << "inclusive corners; bindericons is not touched";

  struct Case {
    const char* what;
    WindowLayout record;
    const char* after;
  };
  // The record is fitted to the screen together with the window's current values. With width
  // 100000 cut to 1024, the old x of 30 has to become 0; y and height are untouched. Far off the
  // screen, the 300 by 200 window keeps 50 pixels in sight, at -250 and -150.
  const Case cases[] = {
      {"nothing set: the window stays", {}, "30 40 300 200"},
      {"a width alone keeps position and height", {kLayoutUnset, kLayoutUnset, 800, kLayoutUnset, 0},
       "30 40 800 200"},
      {"a width of 0 and a negative height are ignored", {kLayoutUnset, kLayoutUnset, 0, -5, 0}, "30 40 300 200"},
      {"negative x and y are applied", {-20, -10, kLayoutUnset, kLayoutUnset, 0}, "-20 -10 300 200"},
      {"everything", {5, 6, 640, 480, 1}, "5 6 640 480"},
      {"a huge width fits the screen", {kLayoutUnset, kLayoutUnset, 100000, kLayoutUnset, 0}, "0 40 1024 200"},
      {"x + w past 32 bits", {2147483000, kLayoutUnset, 2147483000, kLayoutUnset, 0}, "0 40 1024 200"},
      {"far off the screen", {-100000, -100000, kLayoutUnset, kLayoutUnset, 0}, "-250 -150 300 200"},
  };
  for (const Case& c : cases) {
    // Each row starts from the same place, since Apply leaves unset fields as the row before left
    // them.
    tk_MoveWindow(frame, Rect{30, 40, 329, 239});
    c.record.Apply(frame);
    WindowLayout now;
    now.Capture(frame);
    // Capture does not fill bindericons, so the text ends in " -"; cutting at the last space
    // leaves the four numbers of the place.
    EXPECT_EQ(Show(now).substr(0, Show(now).rfind(' ')), c.after) << c.what;
  }
  tk_DestroyFrame(frame);
}

}  // namespace

namespace {

// The + 1 turns inclusive corners into a size.
std::string Where(const Rect& r) {
  return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.right - r.left + 1) + "x" +
         std::to_string(r.bottom - r.top + 1);
}

Rect Sized(int x, int y, int w, int h) {
  Rect r;
  rect_FromSize(r, x, y, w, h);
  return r;
}

// The windows of a start without saved places, on screens of several
// sizes, and beside a product window the file placed.
TEST(StartPlacesTest, UnplacedWindowsGoApartFromTheProductWindow) {
  // A paned case has no version window: the function gets a null pointer for it, and "-" stands in
  // the expected text.
  struct Case {
    const char* what;
    int screen_width, screen_height;
    Rect product;
    bool paned;
    // In the order product, version, log; true means that the place came from the file and must
    // not be changed.
    bool placed[3];
    const char* expected;  // product | version | log
  };
  // An unplaced product window goes to 0,0 and the others line up with its edges. At 1024 wide the
  // version window starts at 602 and is narrowed to 1024 - 602 = 422. At 800 only 198 would be
  // left beside, so it goes below, at 402 with height 600 - 402 = 198, and the log takes the last
  // 60 rows from 540.
  const Case cases[] = {
      {"1024x768: version beside, narrowed; log below", 1024, 768, Sized(22, 22, 602, 402), false,
       {false, false, false}, "0,0 602x402 | 602,0 422x300 | 0,402 600x300"},
      {"a wide screen keeps every size", 1920, 1080, Sized(22, 22, 602, 402), false, {false, false, false},
       "0,0 602x402 | 602,0 600x300 | 0,402 600x300"},
      {"800x600: no room beside, version below, log at the bottom", 800, 600, Sized(22, 22, 602, 402), false,
       {false, false, false}, "0,0 602x402 | 0,402 600x198 | 0,540 600x60"},
      {"paned: the log below", 1024, 768, Sized(22, 22, 602, 402), true, {false, false, false},
       "0,0 602x402 | - | 0,402 600x300"},
      {"a saved product place keeps its place; the others follow it", 1024, 768, Sized(100, 50, 400, 300), false,
       {true, false, false}, "100,50 400x300 | 500,50 524x300 | 100,350 600x300"},
      {"a screen-sized product window: the others at the screen's far edges, on it", 1024, 768,
       Sized(0, 0, 1024, 768), false, {true, false, false}, "0,0 1024x768 | 0,708 600x60 | 0,708 600x60"},
      {"saved version and log stay", 1024, 768, Sized(22, 22, 602, 402), false, {false, true, true},
       "0,0 602x402 | 5,5 600x300 | 5,5 600x300"},
  };
  for (const Case& c : cases) {
    // A copy, because layout_PlaceApart moves the rectangles in place and the rows are const.
    Rect product = c.product;
    // Version and log start at 5,5, so a window that was left alone is easy to tell in the result.
    Rect version = Sized(5, 5, 600, 300);
    Rect log = Sized(5, 5, 600, 300);
    layout_PlaceApart(product, c.paned ? nullptr : &version, log, c.placed, c.screen_width, c.screen_height);
    EXPECT_EQ(Where(product) + " | " + (c.paned ? "-" : Where(version)) + " | " + Where(log), c.expected) << c.what;
  }
}

TEST(LayoutLinesTest, TheMaximisedStateTravelsThroughTheFile) {
  // The sixth value is maximized, set beside an ordinary place and size.
  WindowLayout product{10, 20, 600, 400, kLayoutUnset, 1};
  std::vector<std::string> lines = layout_Format("sorvelain", &product, nullptr, nullptr);
  ASSERT_EQ(lines.back(), "sorvelain.productwindow.maximized: 1");
  std::size_t next = 0;
  WindowLayout read;
  layout_ParseLines(
      "sorvelain",
      [&](std::string& line) {
        if (next == lines.size()) return -2;
        line = lines[next++];
        return 0;
      },
      &read, nullptr, nullptr);
  // The state has a key of its own and does not replace the size: width 600 is still there for the
  // window once it is no longer maximised.
  EXPECT_EQ(read.maximized, 1);
  EXPECT_EQ(read.w, 600);
}

}  // namespace
