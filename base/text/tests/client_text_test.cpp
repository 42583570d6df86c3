// The text, list and rectangle operations the graphical client adds:
// splitting and erasing, case folding, narrow copies, list insertion next
// to an element, rectangle arithmetic.
#include <gtest/gtest.h>

#include "base/text/bytestring.h"
#include "base/text/path_entry.h"
#include "base/text/ptrlist.h"
#include "base/text/rect.h"
#include "base/text/wchar.h"
#include "base/text/wstring.h"

namespace {

TEST(ClientTextTest, SplitAtKeepsTheHeadAndMovesTheTail) {
  WString s("abc");
  WString tail("old");
  // The index is where the tail starts: 1 leaves "a" and moves "bc", replacing what the tail held.
  // An index equal to the length leaves nothing to move and answers 0.
  EXPECT_EQ(s.SplitAt(tail, 1), 1);
  EXPECT_EQ(s.View(), u"a");
  EXPECT_EQ(tail.View(), u"bc");
  WString whole("abc");
  EXPECT_EQ(whole.SplitAt(tail, 3), 0);
  EXPECT_EQ(whole.View(), u"abc");
  EXPECT_EQ(tail.View(), u"") << "the tail is emptied even when nothing moves";
  WString none;
  EXPECT_EQ(none.SplitAt(tail, 0), 0);
}

// The two indices may come in either order, so 3,1 and 1,3 both take "bcd". An index equal to the
// length, 5, is accepted and erases up to the last character, but 6 makes the call change nothing.
TEST(ClientTextTest, EraseRangeTakesBothIndicesInclusive) {
  struct Case {
    int i, j;
    const char16_t* expected;
  } cases[] = {{3, 1, u"ae"}, {1, 3, u"ae"}, {5, 5, u"abcde"}, {2, 5, u"ab"}, {2, 6, u"abcde"}, {0, 0, u"bcde"}};
  for (const Case& c : cases) {
    WString s("abcde");
    s.EraseRange(c.i, c.j);
    EXPECT_EQ(s.View(), c.expected) << c.i << "," << c.j;
  }
}

TEST(ClientTextTest, CaseFoldingInPlace) {
  EXPECT_EQ(wchar_ToUpper(0xE4), 0xC4);
  EXPECT_EQ(wchar_ToUpper(0xDF), 0xDF) << "sharp s has no one-character capital";
  // The capital of U+00FF lies outside Latin-1, so folding must work on 16-bit units, not bytes.
  EXPECT_EQ(wchar_ToUpper(0xFF), 0x178);
  EXPECT_EQ(wchar_ToUpper(u'1'), u'1');
  WString s = WString::FromWide(u"Grüße ÿ Ω");
  s.ToUpperInPlace();
  EXPECT_EQ(s.View(), u"GRÜßE Ÿ Ω");
  s.ToLowerInPlace();
  EXPECT_EQ(s.View(), u"grüße Ÿ ω") << "U+0178 is not in the upper-case class";
}

TEST(ClientTextTest, EqualityPredicates) {
  WString none;
  WString empty("");
  WString red("Red");
  // A string without text and one with empty text count as equal, with and without regard to case.
  EXPECT_EQ(none.Equals(empty), 1);
  EXPECT_EQ(none.EqualsNoCase(empty), 1);
  EXPECT_EQ(empty.EqualsNoCase(red), 0);
  EXPECT_EQ(red.EqualsNoCase(WString("rED")), 1);
  EXPECT_EQ(red.Equals(WString("red")), 0);
  EXPECT_EQ(red.EqualsText("Red"), 1);
  WString s("keep");
  // A null pointer takes the text away altogether; HasText then tells this string from one holding
  // "".
  s.AssignEscapedText(nullptr);
  EXPECT_FALSE(s.HasText());
  s.AssignEscapedText("a\xe4");
  EXPECT_EQ(s.View(), u"a\u00e4");
}

TEST(ClientTextTest, CursorEditsAtItsIndex) {
  WString s("abcde");
  WStrCursor unset(nullptr);
  EXPECT_EQ(unset.IsUnset(), 1);
  WStrCursor c(&s);
  c.Seek(1);
  WStrCursor copy(nullptr);
  EXPECT_EQ(copy.Set(c).Index(), 1);
  EXPECT_EQ(copy.IsUnset(), 0);
  // Erasing "b" leaves the index at 1, which is now "c". TruncateAfter keeps the character at the
  // index, so "acde" becomes "ac".
  EXPECT_EQ(c.EraseHere(), 1);
  EXPECT_EQ(s.View(), u"acde");
  EXPECT_EQ(c.TruncateAfter(), 1);
  EXPECT_EQ(s.View(), u"ac");
  WString empty("");
  WStrCursor e(&empty);
  EXPECT_EQ(e.EraseHere(), 0);
  EXPECT_EQ(e.TruncateAfter(), 0);
}

TEST(ClientTextTest, NarrowCopyPutsAQuestionMarkForWideCharacters) {
  TextBuf buf;
  // The euro sign has no Latin-1 byte and becomes "?", while U+00FC fits and stays the single byte
  // 0xFC.
  buf.AssignNarrow(WString::FromWide(u"5 € für"));
  EXPECT_EQ(buf.View(), "5 ? f\xfcr");
}

TEST(ClientTextTest, ListInsertsNextToAnElement) {
  int a = 1, b = 2, c = 3, d = 4;
  PtrList<int> list;
  list.Append(&a);
  list.Append(&c);
  list.InsertAfterElement(&a, &b);
  list.InsertBeforeElement(&a, &d);
  int absent = 9;
  // An anchor that is not in the list makes the insertion do nothing; the values below hold no 9.
  list.InsertAfterElement(&absent, &absent);
  std::vector<int> values;
  for (int* p : list) values.push_back(*p);
  EXPECT_EQ(values, (std::vector<int>{4, 1, 2, 3}));
  // Positions count from 1: in 4, 1, 2, 3 the third element is b. A position past the end, 5 of 4,
  // also leaves no cursor, so the following Next finds nothing.
  EXPECT_EQ(list.GetAt(3), &b);
  EXPECT_EQ(list.Next(), &c) << "GetAt makes the element the cursor";
  EXPECT_EQ(list.GetAt(5), nullptr);
  EXPECT_EQ(list.Next(), nullptr);
}

TEST(ClientTextTest, Rectangles) {
  Rect r;
  // The corners come in any order and are sorted per axis: 30 and 10 become left 10 and right 30.
  rect_FromCorners(r, 30, 5, 10, 20);
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{10, 5, 30, 20}));
  Rect s;
  rect_FromSize(s, 10, 10, 5, 1);
  // Right and bottom are inclusive: width 5 from 10 ends at 14, and height 1 gives equal top and
  // bottom.
  EXPECT_EQ((std::vector<int>{s.left, s.top, s.right, s.bottom}), (std::vector<int>{10, 10, 14, 10}));
  Rect both;
  rect_Intersect(r, s, both);
  EXPECT_EQ((std::vector<int>{both.left, both.top, both.right, both.bottom}), (std::vector<int>{10, 10, 14, 10}));
  Rect far;
  rect_FromSize(far, 100, 100, 5, 5);
  rect_Intersect(r, far, both);
  // Columns 10 to 30 and 100 to 104 do not meet; the result has its right edge before its left,
  // which is how an empty rectangle is told.
  EXPECT_LT(both.right, both.left);
  EXPECT_TRUE(rect_IsEmpty(both));
}

TEST(ClientTextTest, PathEntriesCompareWithinOneKind) {
  EXPECT_EQ(PathEntry_NotAfter({"Alpha", 1}, {"beta", 1}), 1);
  EXPECT_EQ(PathEntry_NotAfter({"BETA", 1}, {"beta", 1}), 1);
  EXPECT_EQ(PathEntry_NotAfter({"gamma", 1}, {"beta", 1}), 0);
  // Entries of different kinds have no order here: the answer is 0 although "alpha" sorts before
  // "beta". Within one kind equal names answer 1.
  EXPECT_EQ(PathEntry_NotAfter({"alpha", 1}, {"beta", 2}), 0);
}

}  // namespace
