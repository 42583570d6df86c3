// Icon files read from real files through the document layer: the header
// keys, the comment end, the word count, and the inverted pixels.
#include <gtest/gtest.h>

#include "base/doc/tests/doc_test_util.h"
#include "toolkit/icon/icon_file.h"

namespace {

using doctest::TempDir;
using doctest::WriteBytes;

// One file text with the answer and the size expected for it. A width of 0 skips the size check,
// for the empty file that ends before the defaults are set.
struct Case {
  const char* what;
  const char* text;
  int result;
  int width;
  int height;
};

TEST(IconFileTest, ReadsOrRefuses) {
  // The sizes of refused files show how far the parser came: Width=24 fails before Height is read,
  // so the height is still the default 64. In the longer header the second Width and the x lie
  // inside the comment and must change nothing.
  const Case cases[] = {
      {"closed on its first line", "/* Format_version=1, Width=16, Height=2, Depth=1 */\n0x0000, 0xFFFF\n", 0, 16, 2},
      {"width not a multiple of 16", "/* Width=24 Height=1 */\n0x0000\n", -1, 24, 64},
      {"format 2", "/* Format_version=2 Width=16 Height=1 */\n0x0000\n", -1, 64, 64},
      {"depth 8", "/* Width=16 Height=1 Depth=8 */\n0x0000\n", -1, 16, 1},
      {"header closed later", "/* Width=16 Height=1\n * Width=32 x\n */\n{ 0x1234 }\n", 0, 16, 1},
      {"one word too many", "/* Width=16 Height=1 */\n0x0000, 0x0000\n", -1, 16, 1},
      {"one word too few", "/* Width=32 Height=1 */\n0x0000\n", -1, 32, 1},
      {"no comment first", "0x0000\n", -1, 64, 64},
      {"keys on the second line", "/*\n Width=16 Height=1 */\n0x0000\n", -1, 64, 64},
      {"header never closed", "/* Width=16 Height=1\n0x0000\n", -1, 16, 1},
      {"empty file", "", -1, 0, 0},
      {"negative height", "/* Width=16 Height=-4 */\n0x0000\n", -1, 16, -4},
      {"CR LF lines", "/* Width=16, Height=1 */\r\n0xFF00,\r\n", 0, 16, 1},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::string path = dir.File("icon.txt");
    WriteBytes(path, c.text);
    // A new image for each case, so that a size left by the case before cannot pass for this
    // one's.
    IconImage image;
    EXPECT_EQ(tk_ReadIconFile(WString(path), image), c.result) << c.what;
    // Pixels must be there exactly when the answer is 0.
    EXPECT_EQ(image.pixels != nullptr, c.result == 0) << c.what;
    if (c.width != 0) {
      EXPECT_EQ(image.width, c.width) << c.what;
      EXPECT_EQ(image.height, c.height) << c.what;
    }
  }
}

TEST(IconFileTest, PixelsAreInvertedRowsHighByteFirst) {
  TempDir dir;
  std::string path = dir.File("two.txt");
  WriteBytes(path, "/* Format_version=1, Width=16, Height=2, Depth=1 */\n0x0000, 0xFFFF\n");
  IconImage image;
  ASSERT_EQ(tk_ReadIconFile(WString(path), image), 0);
  EXPECT_EQ(image.depth, 1);
  // Two rows of two bytes: the word 0x0000 becomes the first row, all bits set, and 0xFFFF the
  // second, all clear.
  const unsigned char expected[] = {0xFF, 0xFF, 0x00, 0x00};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(image.pixels[i], expected[i]) << i;
  WriteBytes(path, "/* Width=16 Height=1 */\n0x1234\n");
  // Read into the same image, so the old block must be replaced. The high byte 0x12 inverts to
  // 0xED, the low byte 0x34 to 0xCB.
  ASSERT_EQ(tk_ReadIconFile(WString(path), image), 0);
  EXPECT_EQ(image.pixels[0], 0xED);
  EXPECT_EQ(image.pixels[1], 0xCB);
  IconImage::Free(image);
  EXPECT_EQ(image.pixels, nullptr);
}

TEST(IconFileTest, AMissingFileIsReported) {
  TempDir dir;
  IconImage image;
  testing::internal::CaptureStderr();
  EXPECT_EQ(tk_ReadIconFile(WString(dir.File("none.txt")), image), -1);
  std::string said = testing::internal::GetCapturedStderr();
  // The whole output is compared, so the message must come once, with the path and a line end.
  EXPECT_EQ(said, "Can not open iconfile: " + dir.File("none.txt") + "\n");
}

}  // namespace
