/*
 * Checks how texts holding multi-byte codes are decoded, measured, edited and compared, and how
 * sets of texts combine and print. A text is owned by a VmTextPtr, and MText works on the raw
 * pointer, so the owner has to outlive the view. MText::Begin sets up an MTextIter, and the
 * reading, poking and truncating calls then work from that iterator's position. The set tests
 * compare contents through Items, and the last one installs catchers for the output and report
 * channels.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/message.h"
#include "base/text/mtext.h"
#include "base/text/textset.h"

namespace {

// The byte 1b joins the next two bytes high first, so 78 20 gives 0x7820. After 1d the value is
// the negated byte, and after 1f it is that minus 256: -(256 + 5) = -261. Zero ends the loop, yet
// 0x6200 with its zero low byte must still come through as a character.
TEST(MTextChars, DecodeTable) {
  struct Case {
    std::string bytes;
    std::vector<int> chars;
  } cases[] = {
      {"\x1b\x78\x20", {0x7820}},
      {"\x1d\x05", {-5}},
      {"\x1f\x05", {-261}},
      {"a\x1b\x62", {'a'}},  // a cut escape ends the text
      {std::string("\x1b\x62\x00z", 4), {0x6200, 'z'}},
  };
  for (const auto& c : cases) {
    VmTextPtr t = vmtext_New(c.bytes);
    MTextIter it;
    MText(t.get()).Begin(it);
    std::vector<int> got;
    for (int ch = mtext_NextChar(it); ch != 0; ch = mtext_NextChar(it)) got.push_back(ch);
    EXPECT_EQ(got, c.chars);
  }
}

// A tab runs to the next multiple of eight: in "a\tb" the a takes one column, the tab reaches 8
// and b makes 9. The 1d pair takes no column, and a three-byte code takes one.
TEST(MTextMeasure, WidthsAndColumns) {
  struct Case {
    std::string bytes;
    int width;
  } cases[] = {{"a\tb", 9}, {"\x0c", 10}, {"", 0}, {"\x1d\x07xy", 2}, {"\x1b\x78\x20", 1}};
  for (const auto& c : cases) {
    VmTextPtr t = vmtext_New(c.bytes);
    EXPECT_EQ(MText(t.get()).DisplayWidth(), c.width) << c.bytes;
  }
  VmTextPtr tab = vmtext_New("\t");
  EXPECT_EQ(MText(tab.get()).IndexAtColumn(3), 1);
  // The tab ends at column 8, and beyond the text one index stands for one column: 1 + (10 - 8) =
  // 3.
  EXPECT_EQ(MText(tab.get()).IndexAtColumn(10), 3);
  VmTextPtr text = vmtext_New("ab\tc");
  MText m(text.get());
  EXPECT_EQ(m.ColumnAtIndex(1), 1);
  EXPECT_EQ(m.ColumnAtIndex(3), 3);
  // Index 4 is the end of the text: the tab reaches 8 and c makes 9. Two indexes further give 11.
  EXPECT_EQ(m.ColumnAtIndex(4), 9);
  EXPECT_EQ(m.ColumnAtIndex(6), 11);
  EXPECT_EQ(m.CharCount(), 4);
}

TEST(MTextMeasure, SpansBlankAndSpecial) {
  VmTextPtr words = vmtext_New("ab\x1d\x01 cd");
  MText m(words.get());
  EXPECT_EQ(m.SpanUntil(" "), 2);
  EXPECT_EQ(m.SpanWhile("ab", 0), 2);
  // An empty set lets the span run to the end. The 1d pair fills positions 2 and 3, so position 4
  // is the space and three characters remain.
  EXPECT_EQ(m.SpanWhile("", 4), 3);
  EXPECT_EQ(m.HasSpecial(), 1);
  VmTextPtr blank = vmtext_New(" \t\x1d\x02 ");
  EXPECT_EQ(MText(blank.get()).IsBlank(), 1);
  EXPECT_EQ(MText(nullptr).IsBlank(), 1);
  VmTextPtr plain = vmtext_New("a\x1b\x78\x20\x1b\x78\x24");
  EXPECT_EQ(MText(plain.get()).HasSpecial(), 0);
  VmTextPtr glyph = vmtext_New("\x1b\x62\x41");
  EXPECT_EQ(MText(glyph.get()).HasSpecial(), 1);
}

TEST(MTextEdit, PokeTruncateAndCallerError) {
  VmTextPtr t = vmtext_New(std::string(120, 'x'));
  MText m(t.get());
  MTextIter it;
  m.Begin(it);
  // 120 bytes need three chunks, so reading 70 takes the iterator past the first chunk before it
  // edits.
  for (int i = 0; i < 70; ++i) MText::NextByte(it);
  MText::PokeByte(it, 'y');
  MText::Truncate(it);  // before the 70th byte read
  EXPECT_EQ(t->Length(), 69);
  EXPECT_EQ(vmtext_Get(t.get()), std::string(69, 'x'));
  MTextIter fresh;
  m.Begin(fresh);
#ifdef NDEBUG
  MText::Truncate(fresh);
  EXPECT_EQ(t->Length(), 69);
#else
  EXPECT_DEATH(MText::Truncate(fresh), "read no byte");
#endif
  m.FreeText(t);
  EXPECT_EQ(t, nullptr);
}

// Bytes compare as unsigned values, which puts E9 above the letter a. A text that is the start of
// another sorts before it.
TEST(MTextCompare, RawAndFolded) {
  VmTextPtr e9 = vmtext_New("\xE9");
  EXPECT_EQ(mtext_CompareStrNoCase("\xE9", e9.get()), 0);
  EXPECT_EQ(mtext_CompareStrNoCase("\xC9", e9.get()), 0);
  EXPECT_GT(mtext_CompareStr("\xE9", vmtext_New("a").get()), 0);
  VmTextPtr upper = vmtext_New("README"), lower = vmtext_New("readme");
  EXPECT_NE(mtext_Compare(upper.get(), lower.get()), 0);
  EXPECT_EQ(mtext_CompareNoCase(upper.get(), lower.get()), 0);
  EXPECT_LT(mtext_CompareStr("ab", vmtext_New("abc").get()), 0);
  // The literal is split because "\x00a" would be read as the single byte 0a.
  VmTextPtr z1 = vmtext_New(std::string("\x1b\x62\x00" "a", 4));
  VmTextPtr z2 = vmtext_New(std::string("\x1b\x62\x00" "b", 4));
  EXPECT_LT(mtext_Compare(z1.get(), z2.get()), 0);  // not stopped by the zero byte
  EXPECT_EQ(mtext_CompareNoCase(nullptr, nullptr), 0);
}

std::vector<std::string> Items(const TextSet& set) { return set.Texts(); }

TEST(TextSets, AddAndSetOperations) {
  TextSet set;
  EXPECT_EQ(set.Add("README"), 1);
  EXPECT_EQ(set.Add("Readme"), 0);
  EXPECT_EQ(Items(set), (std::vector<std::string>{"README"}));
  EXPECT_EQ(set.Contains("readme"), 1);
  EXPECT_EQ(set.Add("\xC9t\xE9"), 1);
  EXPECT_EQ(set.Contains("\xE9T\xC9"), 1);

  TextSet a, b;
  for (const char* s : {"a", "b", "c"}) a.Add(s);
  b.Add("B");
  b.Add("d");
  struct Case {
    void (*op)(TextSet&, const TextSet&, const TextSet&);
    std::vector<std::string> expected;
  } cases[] = {
      {textset_Subtract, {"a", "c"}},
      {textset_Intersect, {"b"}},
      {textset_Union, {"a", "b", "c", "d"}},
  };
  for (const auto& c : cases) {
    // The result starts with an unrelated entry to show that the operation replaces old contents.
    // In the intersection, b keeps the spelling of the first operand although the second holds
    // "B".
    TextSet result;
    result.Add("stale");
    c.op(result, a, b);
    EXPECT_EQ(Items(result), c.expected);
  }
  TextSet empty;
  TextSet r;
  textset_Intersect(r, a, empty);
  EXPECT_EQ(r.Count(), 0);
  textset_Union(a, a, b);  // the result may be an operand
  EXPECT_EQ(Items(a), (std::vector<std::string>{"a", "b", "c", "d"}));
  TextSet copy(a);
  copy.Assign(copy);
  EXPECT_EQ(copy.Count(), 4);
  copy.Clear();
  EXPECT_EQ(copy.Count(), 0);
  EXPECT_EQ(copy.Add("a"), 1);
}

class Lines : public ReportCatcher {
 public:
  void Catch(std::string_view text, int level) override { got.push_back(std::string(text) + "@" + std::to_string(level)); }
  std::vector<std::string> got;
};

TEST(TextSets, PrintAndReportThroughTheChannels) {
  msg_ResetForTests();
  TextSet set;
  set.Add("x.doc");
  set.Add("y.doc");
  Lines output, reports;
  // The scopes are declared after the recorders, so they end before the objects they point to.
  OutputCatcherScope out_scope(&output);
  CatcherScope report_scope(&reports);
  set.Print();
  set.PrintFormat("new: %s (100%%) %d");
  set.ReportEach("missing: %s");
  EXPECT_EQ(output.got, (std::vector<std::string>{"x.doc@2", "y.doc@2", "new: x.doc (100%) %d@2",
                                                  "new: y.doc (100%) %d@2"}));
  EXPECT_EQ(reports.got, (std::vector<std::string>{"missing: x.doc@8", "missing: y.doc@8"}));
}

}  // namespace
