// The KVFilter entry filter: fields kept up to date, word matching.
#include "base/doc/text_filter.h"

#include <gtest/gtest.h>

#include "doc_test_util.h"

namespace {

// Hands out its texts one entry at a time and then answers -2, the end that the filter has to pass
// on.
class Source : public EntryHandler {
 public:
  explicit Source(std::vector<std::string> texts) : texts_(std::move(texts)) {}
  int NextEntry(DocEntry& entry) override {
    if (next_ >= texts_.size()) return -2;
    entry.Reset();
    entry.text = texts_[next_++];
    return 0;
  }

 private:
  std::vector<std::string> texts_;
  size_t next_ = 0;
};

// The source lives only for this call, so every use wraps a new one. The second NextEntry must
// answer -2 and leave the entry alone, because its text is returned afterwards.
std::string Filtered(TextFilter& filter, const std::string& text) {
  Source source({text});
  filter.SetWrapped(&source);
  DocEntry entry;
  EXPECT_EQ(filter.NextEntry(entry), 0);
  EXPECT_EQ(filter.NextEntry(entry), -2);
  return entry.text;
}

TEST(TextFilter, FieldsGetTheirPairsValues) {
  TextFilter filter;
  filter.SetValue("version", "1.0");
  // Replaces the 1.0 set before: a key holds one value.
  filter.SetValue("version", "1.5");
  filter.SetValue("date", "2024");
  // A field needs a known key, a colon and a closing percent sign; its old value may be empty.
  // Text lacking one of these passes unchanged.
  struct Case {
    std::string in, out;
  } cases[] = {
      {"Version %version:1.2% of %date:x%", "Version %version:1.5% of %date:2024%"},
      {"%version:%", "%version:1.5%"},
      {"100% sure %other:x%", "100% sure %other:x%"},
      {"%version 1.2%", "%version 1.2%"},
      {"%version:open", "%version:open"},
      {"%version:1%%date:y%", "%version:1.5%%date:2024%"},
  };
  for (const Case& c : cases) EXPECT_EQ(Filtered(filter, c.in), c.out) << c.in;
}

TEST(TextFilter, AValueThatDoesNotFitLeavesTheFieldWithAWarning) {
  TextFilter filter;
  // The new line would take 3 + 290 + 1 + 19 = 313 characters, too many. The old field stays
  // whole, so a shorter value can still fill it later.
  filter.SetValue("v", std::string(290, 'x'));
  doctest::Reports reports;
  std::string text = "%v:old% and some more text";
  EXPECT_EQ(Filtered(filter, text), text);
  ASSERT_EQ(reports.levels.size(), 1u);
  EXPECT_EQ(reports.levels[0], MSG_WARNING);
  filter.SetValue("v", "new");
  EXPECT_EQ(Filtered(filter, text), "%v:new% and some more text");
}

TEST(TextFilter, WordsMatchAsWildcards) {
  // Blanks, tabs and line ends separate the words. The ? stands for exactly one character, so
  // doc1.c matches and doc12.c does not.
  TextFilter filter("*.txt \t doc?.c\n");
  EXPECT_EQ(filter.Matches("a.txt"), 1);
  EXPECT_EQ(filter.LastMatch(), 1);
  EXPECT_EQ(filter.Matches("doc1.c"), 1);
  EXPECT_EQ(filter.Matches("doc12.c"), 0);
  EXPECT_EQ(filter.LastMatch(), 0);
  TextFilter empty;
  EXPECT_EQ(empty.Matches("x"), 0);
  TextFilter copy;
  filter.SetValue("k", "v");
  // The copy takes over both the words and the key's value.
  filter.CopyTo(copy);
  EXPECT_EQ(copy.Matches("b.txt"), 1);
  EXPECT_EQ(Filtered(copy, "%k:old%"), "%k:v%");
  TextFilter unwrapped;
  DocEntry entry;
  // A filter that wraps nothing fails with -1, which differs from the -2 at the end of a source.
  EXPECT_EQ(unwrapped.NextEntry(entry), -1);
}

}  // namespace
