/*
 * Checks the 8-bit string functions and the WString, WStrCursor and ByteString classes. WString
 * holds UTF-16 units and converts to and from two 8-bit forms: plain bytes, and an escaped form in
 * which 1b introduces a two-byte code. WStrCursor points at a WString and walks, searches or reads
 * it in pieces, so that string must stay alive while the cursor is used. ByteString and TextBuf
 * receive the escaped form when filled from wide text. Tables give input and expected result, and
 * the later tests pin limits, capacities and cursor positions.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/strings.h"

namespace {

// Reduces a comparison result to -1, 0 or 1, so the tables depend on its sign and not its size.
int Sign(int v) { return (v > 0) - (v < 0); }

// The order is not plain byte order: C4 sorts above C5 although its byte is smaller. D7 and F7 lie
// 0x20 apart as letter pairs do, but they are signs and must stay different.
TEST(CompareNoCase, LatinOrderTable) {
  struct Case {
    std::string a, b;
    int sign;
  } cases[] = {
      {"ABC", "abc", 0},
      {"a", "ab", -1},
      {"ab", "a", 1},
      {"", "\xE9x", -1},
      {"", "", 0},
      {"\xC4", "\xC5", 1},   // A-umlaut above A-ring
      {"\xE4", "\xE5", 1},   // a-umlaut above a-ring
      {"\xC5", "\xE5", 0},   // A-ring folds to a-ring
      {"\xD7", "\xF7", -1},  // multiplication and division signs do not fold
      {"\xC9", "\xE9", 0},
      {"product", "PRODUCT", 0},
      {"\xE9", "z", 1},  // bytes above 127 sort after ASCII
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sign(cstr_CompareNoCase(c.a, c.b)), c.sign) << "'" << c.a << "' vs '" << c.b << "'";
    // The sort key orders bytewise as the comparison does.
    EXPECT_EQ(Sign(cstr_CompareKey(c.a).compare(cstr_CompareKey(c.b))), c.sign)
        << "key of '" << c.a << "' vs '" << c.b << "'";
  }
}

TEST(CompareNoCase, BoundedAndFind) {
  // The bound of 3 stops before x and y are compared. When the bound exceeds both lengths, the
  // shorter text sorts first.
  EXPECT_EQ(cstr_CompareNoCaseN("ABCx", "abcy", 3), 0);
  EXPECT_EQ(cstr_CompareNoCaseN("ab", "abc", 5), -1);
  EXPECT_EQ(cstr_CompareNoCaseN("abc", "ab", 5), 1);
  std::string text = "Hello World";
  // The result points into the searched text, which is why that text is a named variable here. An
  // empty search text finds nothing, unlike with strstr.
  EXPECT_EQ(cstr_FindNoCase(text, "WORLD"), text.data() + 6);
  EXPECT_EQ(cstr_FindNoCase(text, ""), nullptr);
  EXPECT_EQ(cstr_FindNoCase("ab", "abc"), nullptr);
  EXPECT_EQ(cstr_FindNoCase(text, "xyz"), nullptr);
}

// E0 and FE move down by 0x20 to C0 and DE. DF and FF have no capital in Latin-1, and F7 is a
// sign, so these three stay as they are.
TEST(CaseMapping, UpperAndLowerLeaveTheOddOnes) {
  std::string s = "az\xDF\xF7\xFF\xE0\xFE";
  EXPECT_EQ(cstr_ToUpper(s), "AZ\xDF\xF7\xFF\xC0\xDE");
  std::string t = "AZ\xD7\xC0\xDE";
  EXPECT_EQ(cstr_ToLower(t), "az\xD7\xE0\xFE");
  char buffer[] = "mixed Case";
  EXPECT_STREQ(cstr_ToUpper(buffer), "MIXED CASE");
}

// A string without text and one with empty text differ in HasText but compare as equal. Folding
// also reaches beyond Latin-1, as the two Greek deltas show.
TEST(WStringCompare, NoTextCountsAsEmpty) {
  WString none1, none2, empty("");
  EXPECT_FALSE(none1.HasText());
  EXPECT_TRUE(empty.HasText());
  EXPECT_EQ(none1.Compare(none2), 0);
  EXPECT_EQ(none1.Compare(empty), 0);
  EXPECT_EQ(empty.Compare(none1), 0);
  WString a("a");
  EXPECT_GT(a.Compare(none1), 0);
  EXPECT_LT(none1.Compare(a), 0);
  EXPECT_EQ(WString("Abc").CompareNoCase(WString("aBC")), 0);
  EXPECT_LT(WString("A").Compare(WString("a")), 0);
  EXPECT_EQ(WString("abcx").CompareN(WString("abcy"), 3), 0);
  EXPECT_EQ(WString::FromWide(u"\u0394x").CompareNoCase(WString::FromWide(u"\u03B4X")), 0);
}

// A first request below nine is raised to nine, a larger one is met exactly, and a smaller one
// never shrinks the buffer. CStr on a string without text makes the first buffer, so it does not
// return null.
TEST(WStringCapacity, FirstBufferNineThenExact) {
  WString s;
  s.Reserve(3);
  EXPECT_EQ(s.Capacity(), 9);
  s.Reserve(20);
  EXPECT_EQ(s.Capacity(), 20);
  s.Reserve(5);
  EXPECT_EQ(s.Capacity(), 20);
  s.AssignBytes("short");
  s.Empty();
  EXPECT_EQ(s.Capacity(), 20);  // emptying keeps the buffer
  EXPECT_EQ(s.Length(), 0);
  WString t;
  EXPECT_NE(t.CStr(), nullptr);
  EXPECT_EQ(t.Capacity(), 9);
}

// A unit above FF is written as 1b, high byte, low byte, so U+0394 becomes 1b 03 94, and a
// character outside the 16-bit range is written as two escaped surrogates. The ranges E0xx, E1xx
// and E2xx trade codes with 62xx, 73xx and 78xx, which keeps the written codes distinct. In three
// rows decoding gives the low byte instead of the original: E042, E278 and E205.
TEST(WStringForms, Latin1AndEscapedTable) {
  struct Case {
    std::u16string chars;
    std::string escaped;   // the escaped 8-bit form
    std::u16string back;   // what decoding the form gives
  } cases[] = {
      {u"abc", "abc", u"abc"},
      // Every character keeps a code of its own: a name in any script
      // comes back as itself, never as U+FFFD (another name).
      {u"\u0394", "\x1b\x03\x94", u"\u0394"},
      {u"\u0420x", "\x1b\x04\x20x", u"\u0420x"},
      {u"\u5C71\u6C34", "\x1b\x5c\x71\x1b\x6c\x34", u"\u5C71\u6C34"},
      {u"\U0001F601", "\x1b\xd8\x3d\x1b\xde\x01", u"\U0001F601"},
      {u"\uFFFD", "\x1b\xff\xfd", u"\uFFFD"},
      // The characters whose codes the private-use ones take have theirs.
      {u"\u6241\u7301\u78FF", "\x1b\xe0\x41\x1b\xe1\x01\x1b\xe2\xff", u"\u6241\u7301\u78FF"},
      {u"\uE041", "\x1b\x62\x41", u"\uE041"},
      {u"\uE042", "\x1b\x62\x42", u"\u0042"},
      {u"\uE1C8", "\x1b\x73\xc8", u"\uE1C8"},
      {u"\uE241", "\x1b\x78\x41", u"\uE241"},
      {u"\uE278", "\x1b\x78\x78", u"x"},
      {u"\uE205", std::string("\x1b\x78\x05", 3), u"\u0005"},
      {u"\u20AC", "\x1b\x20\xac", u"\u20AC"},
      {u"\u00E9", "\xe9", u"\u00E9"},
  };
  for (const auto& c : cases) {
    WString w = WString::FromWide(c.chars);
    EXPECT_EQ(w.ToEscaped(), c.escaped);
    EXPECT_EQ(w.ByteLength(), static_cast<int>(c.escaped.size()));
    WString back;
    back.AssignEscaped(c.escaped);
    EXPECT_EQ(std::u16string(back.View()), c.back) << "escaped form of U+" << std::hex << int(c.chars[0]);
  }
  WString euro;
  // The plain byte form uses 80 for the euro sign, while the escaped form in the table above
  // writes 1b 20 ac.
  euro.AssignBytes("\x80");
  EXPECT_EQ(euro.CharAt(0), 0x20AC);
  EXPECT_EQ(euro.ToLatin1(), "\x80");
}

TEST(WStringForms, IncompleteEscapeAtEndIsDropped) {
  struct Case {
    std::string input;
    std::u16string expected;
  } cases[] = {
      {"ab\x1b", u"ab"},
      {"ab\x1b\x62", u"ab"},
      {"ab\x1b\x62\x41", u"ab\uE041"},
      {"\x1b", u""},
  };
  for (const auto& c : cases) {
    WString w;
    w.AssignEscaped(c.input);
    EXPECT_EQ(std::u16string(w.View()), c.expected);
    WString appended("x");
    appended.AppendText(c.input);
    EXPECT_EQ(std::u16string(appended.View()), u"x" + c.expected);
  }
  WString from_null;
  // The cast selects the pointer overload. Null gives an empty text, not the state without text.
  from_null.AssignEscaped(static_cast<const char*>(nullptr));
  EXPECT_TRUE(from_null.HasText());
  EXPECT_EQ(from_null.Length(), 0);
}

TEST(WStringForms, BoundedEscapedWriteAndCursorPieces) {
  WString two = WString::FromWide(u"\uE1C8\uE1C8");
  char buffer[4];
  // Four bytes hold one three-byte code and the terminator. The second code would not fit whole,
  // so it is left out instead of being cut.
  EXPECT_EQ(two.ToEscaped(buffer, 4), 3);
  EXPECT_EQ(std::string(buffer), "\x1b\x73\xc8");

  WString line = WString::FromWide(u"abc\uE1C8de");
  WStrCursor cursor(&line);
  std::string all;
  std::vector<std::string> pieces;
  int more = 1;
  // Read returns 0 together with the last piece, so the piece has to be taken before the result is
  // tested. "abc" fills the first buffer, the escape fills the second and "de" ends the text.
  while (more) {
    char piece[4];
    more = cursor.Read(piece, 4);
    pieces.emplace_back(piece);
    all += piece;
  }
  EXPECT_EQ(all, line.ToEscaped());
  EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "\x1b\x73\xc8", "de"}));
  char tail[4];
  EXPECT_EQ(cursor.Read(tail, 4), 0);
  EXPECT_STREQ(tail, "");
}

// Inserting at the length appends, while an index past the end changes nothing. Delete cuts an
// excessive count to what is there and ignores a start beyond the text. Inserting into an empty
// text leaves it empty, even at index 0.
TEST(WStringEdit, InsertDeleteTrim) {
  WString empty("");
  empty.Insert(WString("x"), 0);
  EXPECT_EQ(empty.Length(), 0);
  WString s("ab");
  s.Insert(WString("cd"), 2);
  EXPECT_EQ(s, WString("abcd"));
  s.Insert(WString("X"), 1);
  EXPECT_EQ(s, WString("aXbcd"));
  s.Insert(WString("Y"), 9);
  EXPECT_EQ(s, WString("aXbcd"));
  s.Delete(1, 100);
  EXPECT_EQ(s, WString("a"));
  s.Delete(5, 1);
  EXPECT_EQ(s, WString("a"));

  struct Case {
    const char* in;
    const char* out;
  } trims[] = {{"   ", ""}, {" a b ", "a b"}, {"x", "x"}, {"  x", "x"}, {"x  ", "x"}};
  for (const auto& c : trims) {
    WString t(c.in);
    t.Trim();
    EXPECT_EQ(t, WString(c.out)) << "'" << c.in << "'";
  }
}

TEST(WStringEdit, FindAndMatch) {
  WString s("a.b.c");
  EXPECT_EQ(s.FindChar(u'.'), s.View().data() + 1);
  EXPECT_EQ(s.FindLastChar(u'.'), s.View().data() + 3);
  EXPECT_EQ(s.FindChar(u'x'), nullptr);
  EXPECT_EQ(WString().FindChar(u'a'), nullptr);
  EXPECT_EQ(s.FindString(WString("b.c")), s.View().data() + 2);
  WString text("Foo<b>Bar");
  // The second argument is text to pass over: after "Foo" the tag is skipped and matching goes on
  // at "Bar". Index 6 is the B, and index 20 lies outside the text, so it cannot match.
  EXPECT_EQ(text.MatchAtNoCase(WString("foobar"), WString("<b>"), 0), 1);
  EXPECT_EQ(text.MatchAtNoCase(WString("bar"), WString(), 6), 1);
  EXPECT_EQ(text.MatchAtNoCase(WString("baz"), WString(), 6), 0);
  EXPECT_EQ(WString().MatchAtNoCase(WString(), WString(), 0), 1);
  EXPECT_EQ(text.MatchAtNoCase(WString("x"), WString(), 20), 0);
}

// Several signs may come first, and reading stops at the first character that is not a digit.
// Without digits the value is 0.
TEST(WStringNumbers, ToIntTable) {
  struct Case {
    std::u16string text;
    int value;
  } cases[] = {{u"+-12x", -12}, {u"abc", 0}, {u"42", 42}, {u"-7", -7}, {u"", 0}, {u"+", 0}};
  for (const auto& c : cases) EXPECT_EQ(wstr_ToInt(c.text), c.value);
}

// Writing a zero over the last character shortens the text. Assign returns the size with the
// terminator, 5 + 1 = 6, whereas Capacity leaves it out: 11 for "hello world". After Free, Text
// still gives an empty string.
TEST(ByteStringOps, GrowthAndLastChar) {
  ByteString s("ab");
  s.SetLastChar('\0');
  EXPECT_STREQ(s.Text(), "a");
  EXPECT_EQ(s.Length(), 1);
  EXPECT_EQ(s.EndsWith('a'), 1);
  EXPECT_EQ(ByteString().EndsWith('\0'), 0);
  EXPECT_EQ(s.Assign("hello"), 6);
  s.Append(" world");
  EXPECT_EQ(s.View(), "hello world");
  EXPECT_EQ(s.Capacity(), 11);
  s.Reserve(40);
  EXPECT_EQ(s.Capacity(), 40);
  EXPECT_EQ(s.View(), "hello world");
  ByteString copy;
  copy.Copy(s);
  EXPECT_EQ(copy.View(), "hello world");
  s.AssignWide(WString::FromWide(u"x\uE041"));
  EXPECT_EQ(s.View(), "x\x1b\x62\x41");
  s.Free();
  EXPECT_STREQ(s.Text(), "");
  EXPECT_EQ(s.Capacity(), 0);
  TextBuf buf = TextBuf::FromWString(WString::FromWide(u"\u0394"));
  EXPECT_EQ(buf.View(), "\x1b\x03\x94");
  EXPECT_EQ(NarrowText(WString("abc")).View(), "abc");
}

}  // namespace

namespace {

// Moves are refused outside the text; searches for a set go either way and
// leave the cursor where it was when nothing matches.
TEST(WStrCursorMoves, BackSeekSubTextsAndSetSearches) {
  WString path = WString::FromWide(u"a/b\\c.d");
  WStrCursor cursor(&path);
  EXPECT_EQ(cursor.Back(), 0) << "at the start";
  EXPECT_EQ(cursor.Seek(-1), 0);
  // The end itself, index 7, is a valid position, so one more than the length is the first that is
  // refused.
  EXPECT_EQ(cursor.Seek(path.Length() + 1), 0);
  EXPECT_EQ(cursor.Index(), 0);
  ASSERT_EQ(cursor.FindAny(u"\\/"), 1);
  EXPECT_EQ(cursor.Index(), 1);
  EXPECT_EQ(cursor.Before(), u"a");
  EXPECT_EQ(cursor.Rest(), u"/b\\c.d");
  EXPECT_EQ(cursor.FindAny(u"xyz"), 0);
  EXPECT_EQ(cursor.Index(), 1);
  ASSERT_EQ(cursor.SeekEnd(), 1);
  EXPECT_EQ(cursor.Rest(), u"");
  ASSERT_EQ(cursor.FindAnyBack(u"\\/"), 1) << "from the end, the last character is looked at first";
  EXPECT_EQ(cursor.Index(), 3);
  // Moves from 3 to 2, so the next search cannot stop at the same backslash again and finds the
  // slash at 1.
  ASSERT_EQ(cursor.Back(), 1);
  ASSERT_EQ(cursor.FindAnyBack(u"\\/"), 1);
  EXPECT_EQ(cursor.Index(), 1);
  EXPECT_EQ(cursor.Seek(path.Length() - 1), 1);
  EXPECT_EQ(cursor.AtLastChar(), 1);
  WString other;
  cursor.Assign(&other);
  EXPECT_EQ(cursor.Index(), 0);
  EXPECT_EQ(cursor.Back(), 0);
  EXPECT_EQ(cursor.FindAnyBack(u"a"), 0);
  EXPECT_EQ(cursor.AtLastChar(), 0);
  EXPECT_EQ(cursor.Rest(), u"");
}

// A document line is built and walked one character at a time; both must
// stay linear in its length.
TEST(WStringScale, AppendAndCursorWalkStayLinear) {
  // Copying the whole line for each append would move about 200000 * 200000 / 2 = 20 billion
  // characters, so the buffer must grow in larger steps here.
  constexpr int kLength = 200000;
  WString line;
  for (int i = 0; i < kLength; ++i) line.AppendWide(u"x");
  EXPECT_EQ(line.Length(), kLength);
  WStrCursor cursor(&line);
  int steps = 0;
  while (cursor.Advance()) ++steps;
  EXPECT_EQ(steps, kLength);
  // Writing through the reserved buffer is seen by the next call.
  char16_t* raw = line.Reserve(kLength + 2);
  // Once Reserve has handed out the buffer, a length stored earlier may be out of date, so Length
  // has to notice the new terminator.
  raw[0] = u'\0';
  EXPECT_EQ(line.Length(), 0);
}

}  // namespace
