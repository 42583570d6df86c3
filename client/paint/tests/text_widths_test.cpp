// The width table: every text found again with its width through the
// table's growth, texts that differ by little kept apart, a clear forgets.
#include <gtest/gtest.h>

#include <iterator>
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

// Names asked in list order take the entry after the last found; asked in
// any other order, or differing from that entry by an end, they must still
// answer their own width and never the neighbour's.
TEST(TextWidthsTest, NamesAskedInAnyOrderAnswerTheirOwnWidths) {
  TextWidths widths;
  const char* names[] = {"a", "ab", "abc", "b", "ab;", "abc"};
  for (int i = 0; i < 5; ++i) widths.Add(names[i], 10 + i);
  struct Case {
    const char* text;
    int width;
  } cases[] = {{"a", 10}, {"ab", 11}, {"abc", 12}, {"b", 13}, {"ab;", 14}, {"abc", 12}, {"b", 13},
               {"ab", 11}, {"a", 10},  {"x", -1},   {"ab", 11}, {"abc", 12}, {"", -1},   {"ab;", 14}};
  for (const Case& c : cases) EXPECT_EQ(widths.Find(c.text), c.width) << c.text;
  // Added after a find: the new one is the next tried, and found.
  widths.Add("c", 20);
  EXPECT_EQ(widths.Find("c"), 20);
  EXPECT_EQ(widths.Find("a"), 10);
  widths.Clear();
  EXPECT_EQ(widths.Find("a"), -1);
}

// A document's name and number are looked up without joining them when
// they are the entry after the last found: only the exact joined text
// answers, and a miss moves nothing, so the plain Find after it still
// takes the walk's next entry.
TEST(TextWidthsTest, JoinedPiecesAnswerOnlyTheExactNextEntry) {
  TextWidths widths;
  widths.Add("a.txt;1", 30);
  widths.Add("a.txt;12", 31);
  widths.Add("ab.txt;2", 32);
  widths.Add("b;", 33);
  ASSERT_EQ(widths.Find("a.txt;1"), 30);
  struct Case {
    const char* first;
    const char* second;
    int width;
  } cases[] = {
      {"a.txt", "1", -1},    // the next entry is "a.txt;12"
      {"a.txt", "12", 31},   //
      {"ab.txt", "3", -1},   // same length, other end
      {"ab.tx", "t;2", -1},  // same text, other place of the ';'
      {"ab.txt", "2", 32},   //
      {"b", "", 33},         //
      {"b", "", -1},         // past the last entry
  };
  for (const Case& c : cases)
    EXPECT_EQ(widths.FindNextJoined(c.first, ';', c.second), c.width) << c.first << ";" << c.second;
  EXPECT_EQ(widths.Find("a.txt;1"), 30);
  EXPECT_EQ(widths.FindNextJoined("a.txt", ':', "12"), -1) << "another character between";
  EXPECT_EQ(widths.Find("a.txt;12"), 31) << "the miss left the next entry where it was";
  TextWidths empty;
  EXPECT_EQ(empty.FindNextJoined("a", ';', "1"), -1);

  // Names of document length, compared as words: a byte differing at
  // either end or inside is a miss.
  TextWidths names;
  const std::size_t lengths[] = {7, 8, 9, 12, 15, 16, 17, 30};
  for (std::size_t length : lengths) names.Add(std::string(length, 'n') + ";1", static_cast<int>(length));
  ASSERT_EQ(names.Find(std::string(lengths[0], 'n') + ";1"), static_cast<int>(lengths[0]));
  for (std::size_t i = 1; i < std::size(lengths); ++i) {
    const std::string name(lengths[i], 'n');
    for (std::size_t at : {std::size_t{0}, lengths[i] / 2, lengths[i] - 1}) {
      std::string other = name;
      other[at] = 'm';
      EXPECT_EQ(names.FindNextJoined(other, ';', "1"), -1) << lengths[i] << " at " << at;
    }
    EXPECT_EQ(names.FindNextJoined(name, ';', "1"), static_cast<int>(lengths[i])) << lengths[i];
  }
}

}  // namespace
