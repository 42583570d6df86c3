// The width table: every text found again with its width through the
// table's growth, texts that differ by little kept apart, a clear forgets.
#include <gtest/gtest.h>

#include <string>

#include "client/paint/text_widths.h"

namespace {

TEST(TextWidthsTest, FindsEveryTextAddedThroughGrowthAndForgetsOnClear) {
  TextWidths widths;
  EXPECT_EQ(widths.Find("anything"), -1);
  constexpr int kTexts = 50000;
  for (int i = 0; i < kTexts; ++i) widths.Add("chapter" + std::to_string(i) + ".txt;1", i % 977);
  // Texts alike but for their end or length, the empty text, a zero width.
  widths.Add("", 0);
  widths.Add("chapter1.txt;", 5);
  EXPECT_EQ(widths.size(), static_cast<std::size_t>(kTexts + 2));
  for (int i = 0; i < kTexts; ++i) ASSERT_EQ(widths.Find("chapter" + std::to_string(i) + ".txt;1"), i % 977) << i;
  EXPECT_EQ(widths.Find(""), 0);
  EXPECT_EQ(widths.Find("chapter1.txt;"), 5);
  EXPECT_EQ(widths.Find("chapter1.txt;2"), -1);
  EXPECT_EQ(widths.Find(std::string("chapter1.txt;1\0", 15)), -1);
  // A known text given again takes the new width and is not counted twice.
  widths.Add("chapter7.txt;1", 1234);
  EXPECT_EQ(widths.Find("chapter7.txt;1"), 1234);
  EXPECT_EQ(widths.size(), static_cast<std::size_t>(kTexts + 2));
  widths.Clear();
  EXPECT_EQ(widths.size(), 0u);
  EXPECT_EQ(widths.Find("chapter7.txt;1"), -1);
  widths.Add("again", 3);
  EXPECT_EQ(widths.Find("again"), 3);
}

}  // namespace
