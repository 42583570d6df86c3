// What the client draws on the demo database (scripts/make-demo-db), read
// back from the screen: the products at start stand apart, an opened product
// is drawn without waiting for more input, a splitter drag leaves nothing of
// its line or of the old panes behind, and the view font draws crisp
// letters at the default size.
#include <algorithm>
#include <sstream>

#include "programs/sorvelain/tests/client_fixture.h"

namespace clienttest {
namespace {

bool Dark(std::uint32_t pixel) { return (pixel & 0xFF) < 64 && ((pixel >> 8) & 0xFF) < 64 && ((pixel >> 16) & 0xFF) < 64; }
bool Light(std::uint32_t pixel) {
  return (pixel & 0xFF) > 192 && ((pixel >> 8) & 0xFF) > 192 && ((pixel >> 16) & 0xFF) > 192;
}

class PaintingTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    demo_ = root_ + "/demo";
    ASSERT_EQ(MakeDemo(demo_), "");
    fs::create_directories(demo_ + "/bin");
    fs::create_directories(demo_ + "/home");
    fs::copy_file(SORVELAIN, demo_ + "/bin/sorvelain", fs::copy_options::overwrite_existing);
  }

  void StartDemo(const std::vector<std::string>& args = {}) {
    std::vector<std::string> argv = {demo_ + "/bin/sorvelain"};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = {"CILBASE=" + demo_ + "/cilbase.cil", "HOME=" + demo_ + "/home",
                                    "PATH=/usr/bin:/bin", "SORVELAIN_ITEM_DUMP=" + demo_ + "/items.txt"};
    if (const char* display = std::getenv("DISPLAY")) env.push_back(std::string("DISPLAY=") + display);
    ASSERT_EQ(Spawn(argv, env, demo_, root_ + "/out.txt", root_ + "/err.txt", &pid_), 0);
    window_ = WaitForWindow(kShippedTitle);
    ASSERT_NE(window_, "") << Err();
  }

  // The box of the named item of the view in the item dump (screen
  // coordinates, right and bottom inside), waiting up to 10 s for it.
  bool FindItem(const std::string& name, Box* box, const std::string& view = "product") {
    for (int i = 0; i < 100; ++i) {
      std::istringstream in(ReadFile(demo_ + "/items.txt"));
      for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string seen_view, kind, item;
        words >> seen_view >> kind >> box->left >> box->top >> box->right >> box->bottom;
        std::getline(words, item);
        item.erase(0, item.find_first_not_of(' '));
        while (!item.empty() && (item.back() == '\r' || item.back() == ' ')) item.pop_back();
        if (seen_view == view && item == name) return true;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  pw::Surface Grab(const std::string& name) {
    const fs::path keep = fs::path(KV_BINARY_DIR) / "programs" / "x11-snapshots" / name;
    fs::create_directories(keep.parent_path());
    pw::Surface screen;
    EXPECT_EQ(RunTool({PW_GRAB, keep.string()}), 0);
    EXPECT_TRUE(ReadPng(keep.string(), &screen)) << keep;
    return screen;
  }

  // Grabs until the check holds, at most 5 s: the client draws on its own
  // time, and nothing here may send it input meanwhile.
  template <typename Check>
  bool ShowsWithin(const std::string& name, Check check, pw::Surface* screen) {
    for (int i = 0; i < 25; ++i) {
      *screen = Grab(name);
      if (screen->width > 0 && check(*screen)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return false;
  }

  // Whether a product box's frame stands whole: its four edges (the box
  // less the two-pixel shadow at the right and bottom) dark all along.
  static bool FrameWhole(const pw::Surface& s, const Box& b) {
    const int right = b.right - 2, bottom = b.bottom - 2;
    if (b.left < 0 || b.top < 0 || right >= s.width || bottom >= s.height || right <= b.left) return false;
    for (int x = b.left; x <= right; ++x)
      if (!Dark(s.At(x, b.top)) || !Dark(s.At(x, bottom))) return false;
    for (int y = b.top; y <= bottom; ++y)
      if (!Dark(s.At(b.left, y)) || !Dark(s.At(right, y))) return false;
    return true;
  }

  static int DarkPixels(const pw::Surface& s, const Box& b) {
    int dark = 0;
    for (int y = std::max(0, b.top); y <= std::min(b.bottom, s.height - 1); ++y)
      for (int x = std::max(0, b.left); x <= std::min(b.right, s.width - 1); ++x) dark += Dark(s.At(x, y));
    return dark;
  }

  void DoubleClick(const Box& b) {
    const int x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}), 0);
    ASSERT_EQ(RunTool({"xdotool", "click", "--repeat", "2", "--delay", "60", "1"}), 0);
  }

  std::string demo_;
  std::string window_;
};

TEST_F(PaintingTest, AtStartGuideAndManualStandApartWithTheirFramesWhole) {
  StartDemo();
  Box guide, manual;
  ASSERT_TRUE(FindItem("guide", &guide)) << ReadFile(demo_ + "/items.txt");
  ASSERT_TRUE(FindItem("manual", &manual)) << ReadFile(demo_ + "/items.txt");
  const bool apart = guide.right < manual.left || manual.right < guide.left || guide.bottom < manual.top ||
                     manual.bottom < guide.top;
  EXPECT_TRUE(apart) << "guide at " << guide << " and manual at " << manual << " overlap";
  pw::Surface screen;
  EXPECT_TRUE(ShowsWithin(
      "start-products.png", [&](const pw::Surface& s) { return FrameWhole(s, guide) && FrameWhole(s, manual); },
      &screen))
      << "a product's frame is covered or not drawn: guide at " << guide << ", manual at " << manual
      << "; see programs/x11-snapshots/start-products.png";
}

TEST_F(PaintingTest, OneDoubleClickOnManualShowsItsDocumentsAndTheFontDrawsCrisp) {
  StartDemo();
  Box manual;
  ASSERT_TRUE(FindItem("manual", &manual)) << ReadFile(demo_ + "/items.txt");
  // The first paint after the window maps, before the click.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  DoubleClick(manual);
  Box intro, install;
  ASSERT_TRUE(FindItem("intro.txt", &intro)) << ReadFile(demo_ + "/items.txt");
  ASSERT_TRUE(FindItem("install.txt", &install)) << ReadFile(demo_ + "/items.txt");
  pw::Surface screen;
  // Each document draws its page icon and its name: dark pixels in its box.
  EXPECT_TRUE(ShowsWithin(
      "opened-manual.png", [&](const pw::Surface& s) { return DarkPixels(s, intro) > 40 && DarkPixels(s, install) > 40; },
      &screen))
      << "the opened manual's documents are not drawn without more input; intro.txt at " << intro
      << ", install.txt at " << install << "; see programs/x11-snapshots/opened-manual.png";

  // At the default size 7 the view's letters are black on white: a grey
  // pixel is a stem smeared over two columns (i and l as grey blocks).
  int grey = 0;
  for (int y = intro.top; y <= intro.bottom; ++y)
    for (int x = intro.left; x <= intro.right; ++x) grey += !Dark(screen.At(x, y)) && !Light(screen.At(x, y));
  EXPECT_EQ(grey, 0) << "grey pixels in the document intro.txt at " << intro;
  EXPECT_TRUE(MatchesReference(screen, Box{intro.left, intro.top, intro.right + 1, intro.bottom + 1},
                               ReferencePicture(__FILE__, "intro-txt-size-7.png")));
}

// The bar between the panes: the first row below the row `from` (in the
// product pane) whose pixels are dark across the whole window.
int BarRow(const pw::Surface& s, const Box& window, int from) {
  for (int y = from; y < window.bottom - 40; ++y) {
    bool across = true;
    for (int x = window.left + 10; x < window.right - 10 && across; x += 7) across = Dark(s.At(x, y));
    if (across) return y;
  }
  return -1;
}

TEST_F(PaintingTest, ASplitterDragLeavesNoLineAndNoOldPaneBehind) {
  StartDemo({"-xpanedwindowstyle"});
  Box manual, window;
  ASSERT_TRUE(FindItem("manual", &manual)) << ReadFile(demo_ + "/items.txt");
  ASSERT_TRUE(XWindowBox(window_, &window));
  pw::Surface before;
  ASSERT_TRUE(ShowsWithin("splitter-before.png", [&](const pw::Surface& s) { return BarRow(s, window, manual.bottom + 2) > 0; }, &before));
  const int bar = BarRow(before, window, manual.bottom + 2);
  const int x = (window.left + window.right) / 2;
  // Down in steps as a hand drags, passing the press position first; the
  // version pane below keeps room for its scroll bars in a window placed
  // beside the other two.
  ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(bar + 2), "mousedown", "1"}),
            0);
  for (int y = bar + 2; y <= bar + 52; y += 10)
    ASSERT_EQ(RunTool({"xdotool", "mousemove", "--sync", std::to_string(x), std::to_string(y)}), 0);
  ASSERT_EQ(RunTool({"xdotool", "mouseup", "1"}), 0);
  pw::Surface after;
  const bool moved = ShowsWithin(
      "splitter-after.png", [&](const pw::Surface& s) { return BarRow(s, window, manual.bottom + 2) > bar + 30; }, &after);
  ASSERT_TRUE(moved) << "the bar did not move from row " << bar << "; see programs/x11-snapshots/splitter-after.png";
  // Where the bar was, the product pane now lies: white across, and no
  // inverted stroke of the drag line anywhere on the frame.
  int stale = 0;
  for (int y = bar - 2; y <= bar + 6; ++y)
    for (int x2 = window.left + 10; x2 < window.right - 30; ++x2) stale += Dark(after.At(x2, y));
  EXPECT_EQ(stale, 0) << "dark pixels remain where the bar was (rows " << bar - 2 << " to " << bar + 6 << ")";
  int inverted = 0;
  // Below the menu bar, down to the foot line.
  for (int y = window.top + 40; y < window.bottom; ++y)
    for (int x2 = window.left; x2 < window.right; ++x2) inverted += (after.At(x2, y) & 0xFFFFFF) == 0x3F3F3F;
  EXPECT_EQ(inverted, 0) << "pixels of the inverted drag line remain";
  EXPECT_TRUE(FrameWhole(after, manual)) << "the product pane is not drawn again at " << manual;
}

}  // namespace
}  // namespace clienttest
