// How product boxes and the other items measure, in the fixed test font:
// odd sizes, single-precision products, and the two looks of a product box
// (icons on and off).
#include <gtest/gtest.h>

#include <string>

#include "client/paint/view_painter.h"
#include "painter_fixture.h"

namespace {

using painttest::PainterTest;

// Each value is truncated toward zero, and an even result then moves up to the next odd number:
// 24.4 becomes 24 and so 25, while 25.2 becomes 25 and stays. For -2.5 that gives -2 and then -1.
// The 1e20 case expects a bounded result, since such a value has no int to be truncated to.
TEST(RoundOddTest, TruncatesThenMakesOdd) {
  const std::pair<float, int> cases[] = {{23.6f, 23}, {25.2f, 25}, {24.4f, 25}, {24.9f, 25}, {66.0f, 67},
                                         {0.0f, 1},   {1.9f, 1},   {-2.5f, -1}, {1e20f, 1000000001}};
  for (auto [value, expected] : cases) EXPECT_EQ(itemtree_RoundOdd(value), expected) << value;
  // 20 x 3.3 in single precision is 66 exactly, not 65.99...
  EXPECT_EQ(itemtree_RoundOdd(20.0f * 3.3f), 67);
}

// A text is cut only when that makes it shorter. With n = 10, twelve characters stay whole because
// ten and ".." would take just as much room, and thirteen become ten and "..". A negative n counts
// as 0, so "abc", one character over the two allowed, leaves only the dots.
TEST(CutNameTest, CutsOnlyBeyondTwoMore) {
  const struct {
    const char* text;
    int n;
    const char* expected;
  } cases[] = {{"abcdefghijkl", 10, "abcdefghijkl"},
               {"abcdefghijklm", 10, "abcdefghij.."},
               {"", 0, ""},
               {"abc", 0, ".."},
               {"abc", -3, ".."}};
  for (const auto& c : cases) EXPECT_EQ(ViewPainter::CutName(c.text, c.n), c.expected) << c.text << " " << c.n;
  ViewPainter painter;
  EXPECT_EQ(painter.MaxProductLength(), 4) << "at construction";
  // A maximum below 4 is raised to 4, so 2 leaves the value it had at construction.
  painter.SetMaxProductLength(2);
  EXPECT_EQ(painter.MaxProductLength(), 4);
  painter.SetMaxProductLength(12);
  EXPECT_EQ(painter.MaxProductLength(), 12);
}

using MeasureTest = PainterTest;

// The sums in the tests below rest on these two numbers. If the fixed font changes, this test
// fails first and explains the others.
TEST_F(MeasureTest, FixedFontMeasures) {
  EXPECT_EQ(char_width, 6);
  EXPECT_EQ(char_height, 13);
}

TEST_F(MeasureTest, ProductWidthsWithIconsOffAndOn) {
  ViewPainter painter;
  painter.Init(nullptr, font.get(), 6, 20, top_margin, 0);
  // High enough that the ten-character names below are measured whole.
  painter.SetMaxProductLength(40);
  // Texts 30 and 60 pixels wide (5 and 10 characters).
  EXPECT_EQ(painter.ProductWidth("abcde", "w", "", 0, 0), 49) << "8 x 6 = 48, made odd";
  // With icons off the margin is two characters, 12 pixels, so 72 is made odd. The five-character
  // name above needs only 30 + 12 = 42 and gets the minimum of eight characters instead.
  EXPECT_EQ(painter.ProductWidth("abcdefghij", "w", "", 0, 0), 73) << "60 + 12";
  EXPECT_EQ(painter.ProductWidth("a", "abcdefghij", "", 0, 0), 73) << "the wider of the two lines";
  EXPECT_EQ(painter.ProductWidth("abcdefghij", "w", "ab", 0, 0), 49) << "a label stands for the name";
  // Cut to the maximum unless unabridged: 30 characters become 12 + "..".
  painter.SetMaxProductLength(12);
  const std::string long_name(30, 'x');
  // Twelve characters and two dots are 84 pixels; the margin of 12 makes 96, and the last 1 makes
  // it odd.
  EXPECT_EQ(painter.ProductWidth(long_name, "w", "", 0, 0), 14 * 6 + 12 + 1);
  EXPECT_EQ(painter.ProductWidth(long_name, "w", "", 0, 1), 30 * 6 + 12 + 1);
  painter.SetShowIcons(1);
  EXPECT_EQ(painter.ProductWidth("abcde", "w", "", 0, 0), 65) << "30 + 6 + 26, + 2, made odd";
  EXPECT_EQ(painter.ProductWidth("a", "w", "", 0, 0), 51) << "at least 8 characters, + 2, made odd";
  // The base painter must agree with the icons-off look for names short enough not to be cut.
  RowPainter base;
  base.Init(nullptr, font.get(), 6, 20, top_margin, 0);
  EXPECT_EQ(base.ProductWidth("abcde", "w", "", 0, 0), 49);
  EXPECT_EQ(base.ProductWidth("abcdefghij", "w", "", 0, 0), 73);
}

TEST_F(MeasureTest, ProductHeightsAndStepsIconsOffAndOn) {
  struct Case {
    int char_height;
    int off;
    // At line height 10 the looks differ: without icons 33 is already odd, with icons the product
    // truncates to 32, and 2 more gives 34, made 35. At 13 it is 42 made 43, against 44 made 45.
    int on;
  } cases[] = {{20, 67, 67}, {10, 33, 35}, {13, 43, 45}};
  for (const Case& c : cases) {
    // A new painter for each height, because icons must be off for the first measure and the
    // setting would carry over.
    ViewPainter painter;
    painter.Init(nullptr, font.get(), 6, c.char_height, top_margin, 0);
    EXPECT_EQ(painter.ProductHeight(0, 0), c.off) << c.char_height;
    painter.SetShowIcons(1);
    EXPECT_EQ(painter.ProductHeight(0, 0), c.on) << c.char_height;
  }
  ViewPainter painter;
  painter.Init(nullptr, font.get(), 6, 20, top_margin, 0);
  EXPECT_EQ(painter.ProductStepX(), 21);
  EXPECT_EQ(painter.ProductStepY(67), 47) << "20 x 2.3 = 46, made odd";
  EXPECT_EQ(painter.ProductAdvance(49), 77) << "49 + 6 + 21 = 76, made odd";
  painter.SetShowIcons(1);
  // The same step as with icons off, but reached from the box height instead of the line height,
  // so both formulas need their own check.
  EXPECT_EQ(painter.ProductStepY(67), 47) << "67 - 20";
  int w = 0;
  int h = 0;
  painter.ProductMark(49, 67, w, h);
  EXPECT_EQ(w, 47);
  EXPECT_EQ(h, 65);
  // A large view font keeps its measures (they are not cut to a byte).
  painter.Init(nullptr, font.get(), 300, 400, top_margin, 0);
  EXPECT_EQ(painter.CharWidth(), 300);
  EXPECT_EQ(painter.LineHeight(), 400);
  EXPECT_EQ(painter.ProductStepX(), 401);
}

TEST_F(MeasureTest, OtherKindsInTheFixedFont) {
  RowPainter painter;
  painter.Init(nullptr, font.get(), char_width, char_height, top_margin, 0);
  EXPECT_EQ(painter.DocumentWidth("a.txt", "1"), 7 * 6 + 6 + 1) << "\"a.txt;1\" + charW, made odd";
  EXPECT_EQ(painter.VersionWidth("r1"), 31) << "at least 5 characters, made odd";
  EXPECT_EQ(painter.VersionWidth("release7"), 55) << "48 + 6 = 54, made odd";
  EXPECT_EQ(painter.AliasWidth("beta"), 29) << "24 + 4 = 28, made odd";
  EXPECT_EQ(painter.TagWidth("beta"), 29);
  EXPECT_EQ(painter.DocVersWidth("12"), 25) << "13 x 0.78 = 10.14, + 12 + 3, truncated 25";
  EXPECT_EQ(painter.LockIcon(), "KIVRASTO_ROOT:\\binder\\lockdoc.ico");
}

// With 6-pixel characters the mark's area in this box is x above 58 - 6 - 2 = 50 and y below 10 +
// 6 + 2 = 18, hence the hit at 51,17 and the misses at 50 and at 18. A reference widens it by 2
// each way, to x above 48 and y below 20. The point 59,10 fails only because it is outside the
// box.
TEST_F(MeasureTest, CornerMarkHit) {
  ViewPainter painter;
  painter.Init(nullptr, font.get(), 6, 13, top_margin, 0);
  const Rect box{10, 10, 58, 52};
  struct Case {
    int x, y, reference, hit;
  } cases[] = {{58, 10, 0, 1}, {51, 17, 0, 1}, {50, 17, 0, 0}, {51, 18, 0, 0},
               {49, 19, 1, 1}, {48, 19, 1, 0}, {59, 10, 0, 0}, {30, 30, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(painter.ProductMarkHit(box, c.x, c.y, 0, c.reference), c.hit) << c.x << "," << c.y << " ref " << c.reference;
  }
}

}  // namespace
