// Entry <-> line for the flat, release-5 and release-6 formats.
#include "base/names/line_format.h"

#include <gtest/gtest.h>

#include "base/names/r5_converter.h"
#include "base/text/message.h"

namespace {

class Collect : public ReportCatcher {
 public:
  // Puts the level in front of the text, so a single comparison checks both, as in "8 Can not save
  // ...".
  void Catch(std::string_view text, int level) override { texts.push_back(std::to_string(level) + " " + std::string(text)); }
  std::vector<std::string> texts;
};

// The last two columns say what comes back, which is not always what went in. Code 5 with class 25
// returns as 28, and the unknown class 99 returns as 7, the text class. Code 3 with class 4
// survives unchanged.
TEST(LineFormat, R6FlagsRoundTripByClassAndCode) {
  struct Case {
    int kind, code, entry_class, expandable, second;
    int read_code, read_class;
  } cases[] = {
      {ENTRY_CONTENT, 27, 7, 0, 0, 27, 7},  {ENTRY_BEGIN, 3, 4, 1, 1, 3, 4},
      {ENTRY_CONTENT, 28, 24, 0, 1, 28, 24}, {ENTRY_CONTENT, 5, 25, 0, 0, 28, 25},
      {ENTRY_CONTENT, 27, 26, 0, 0, 27, 26}, {ENTRY_BEGIN, 27, 23, 0, 0, 27, 23},
      {ENTRY_CONTENT, 27, 99, 0, 0, 27, 7},
  };
  for (const Case& c : cases) {
    DocEntry entry;
    entry.kind = c.kind;
    entry.code = c.code;
    entry.entry_class = c.entry_class;
    entry.expandable = c.expandable;
    entry.second_flag = c.second;
    entry.text = "abc";
    std::string line;
    ASSERT_EQ(lfmt_EncodeEntry(entry, line, nullptr, 0, 0, LFMT_R6, 0), 0);
    // The flag byte must not be zero, even for a plain entry with nothing special set.
    ASSERT_NE(line[0], '\0');
    DocEntry back;
    ASSERT_EQ(lfmt_DecodeLine(back, line, nullptr, 0, 0, LFMT_R6, 0, 0), 0);
    EXPECT_EQ(back.kind, c.kind);
    EXPECT_EQ(back.code, c.read_code) << "code " << c.code;
    EXPECT_EQ(back.entry_class, c.read_class) << "class " << c.entry_class;
    EXPECT_EQ(back.expandable, c.expandable);
    EXPECT_EQ(back.second_flag, c.second);
    EXPECT_EQ(back.text, "abc");
  }
}

// 0x0C and 0xEC differ by 0xE0, the three class bits. With none or all of them set the line names
// no particular class and is read as class 7. An empty line has no flag byte at all and closes a
// section.
TEST(LineFormat, R6ClassBitsNoneOrAllReadAsText) {
  for (unsigned char flags : {0x0C, 0xEC}) {
    DocEntry entry;
    std::string line(1, static_cast<char>(flags));
    line += "x";
    ASSERT_EQ(lfmt_DecodeLine(entry, line, nullptr, 0, 0, LFMT_R6, 0, 0), 0);
    EXPECT_EQ(entry.entry_class, 7);
  }
  DocEntry end;
  ASSERT_EQ(lfmt_DecodeLine(end, "", nullptr, 0, 0, LFMT_R6, 0, 0), 0);
  EXPECT_EQ(end.kind, ENTRY_END);
}

// \x06 opens a section, and the byte after it tells the sort: \x04 gives class 4, \x05 an
// expandable entry of class 7. \x08 or an empty line closes it. Another lead byte, such as \x07 or
// \x09, is dropped and the rest becomes content.
TEST(LineFormat, R5LinesOfEachKind) {
  R5Converter none;
  none.Setup(R5_NO_CONVERSION, R5_NO_CONVERSION);
  struct Case {
    std::string line;
    int kind, entry_class, expandable;
    std::string text;
  } cases[] = {
      {"\x08", ENTRY_END, 7, 0, ""},
      {"", ENTRY_END, 7, 0, ""},
      {"\x06\x04Keys", ENTRY_BEGIN, 4, 0, "Keys"},
      {"\x06\x05" "Block", ENTRY_BEGIN, 7, 1, "Block"},
      {"\x07text", ENTRY_CONTENT, 7, 0, "text"},
      {"\x09other", ENTRY_CONTENT, 7, 0, "other"},
  };
  for (const Case& c : cases) {
    DocEntry entry;
    ASSERT_EQ(lfmt_DecodeLine(entry, c.line, &none, 0, 0, LFMT_R5, 0, 0), 0);
    EXPECT_EQ(entry.kind, c.kind);
    EXPECT_EQ(entry.entry_class, c.entry_class);
    EXPECT_EQ(entry.expandable, c.expandable);
    // These lines carry no code, so the reader fills in 27.
    EXPECT_EQ(entry.code, 27);
    EXPECT_EQ(entry.text, c.text);
  }
}

// The refusal is reported at level 8 and returned as -1. The same entry is then accepted once it
// is expandable, because the line written is just \x05 and no longer mentions the class.
TEST(LineFormat, R5RefusesAClassItCannotHold) {
  Collect collect;
  CatcherScope scope(&collect);
  DocEntry entry;
  entry.entry_class = ENTRY_CLASS_BINARY;
  std::string line;
  EXPECT_EQ(lfmt_EncodeEntry(entry, line, nullptr, 0, 0, LFMT_R5, 0), -1);
  ASSERT_EQ(collect.texts.size(), 1u);
  EXPECT_EQ(collect.texts[0], "8 Can not save as R5, not compatible object");
  entry.expandable = 1;  // an expandable entry of any class is written as 05
  EXPECT_EQ(lfmt_EncodeEntry(entry, line, nullptr, 0, 0, LFMT_R5, 0), 0);
  EXPECT_EQ(line, "\x05");
}

// The argument 1 after the converter marks a line inside a table, where the tab between key and
// value is read as a comma and a blank. Encoding does not restore the tab, so this line changes on
// its first round trip.
TEST(LineFormat, R5TableLineReadsAsKeyAndValue) {
  R5Converter none;
  none.Setup(R5_NO_CONVERSION, R5_NO_CONVERSION);
  DocEntry entry;
  ASSERT_EQ(lfmt_DecodeLine(entry, "\x07Key\tvalue", &none, 1, 0, LFMT_R5, 0, 0), 0);
  EXPECT_EQ(entry.text, "Key, value");
  std::string line;
  ASSERT_EQ(lfmt_EncodeEntry(entry, line, &none, 1, 0, LFMT_R5, 0), 0);
  EXPECT_EQ(line, "\x07Key, value");
}

// Tab stops are eight columns apart. After "ab" six blanks reach column 8 and become one tab, but
// the single blank in "abcdefg h" stays although it also ends at a stop. Blanks directly before a
// tab are absorbed by it, and trailing blanks that reach no stop are kept.
TEST(LineFormat, TabExpansionAndCompression) {
  std::string out;
  lfmt_BlanksToTabs(out, "ab      c");
  EXPECT_EQ(out, "ab\tc");
  lfmt_BlanksToTabs(out, "abcdefg h");
  EXPECT_EQ(out, "abcdefg h");
  lfmt_BlanksToTabs(out, "a   \tb  ");
  EXPECT_EQ(out, "a\tb  ");
  lfmt_TabsToBlanks(out, "ab\tc");
  EXPECT_EQ(out, "ab      c");
  lfmt_TabsToBlanks(out, "\x1b\x02" "a\tb");  // control characters take no room
  EXPECT_EQ(out, "\x1b\x02" "a       b");
  // The tab at column 299 would run to 304 and the letters to 306, but the output is cut at 300
  // characters.
  lfmt_TabsToBlanks(out, std::string(299, 'x') + "\tyz");
  EXPECT_EQ(out.size(), 300u);
}

// Each of the three control characters becomes ESC, 'x' and a third character that tells which one
// it was: blank for \x1b, '$' for \x1d and '%' for \x1f. Encoding turns the triples back into
// single bytes.
TEST(LineFormat, FlatEscapesRoundTrip) {
  DocEntry entry;
  ASSERT_EQ(lfmt_DecodeLine(entry, "a\x1b" "b\x1d" "c\x1f", nullptr, 0, 0, LFMT_FLAT, 0, 0), 0);
  EXPECT_EQ(entry.text, "a\x1bx b\x1bx$c\x1bx%");
  EXPECT_EQ(entry.entry_class, 7);
  std::string line;
  ASSERT_EQ(lfmt_EncodeEntry(entry, line, nullptr, 0, 0, LFMT_FLAT, 0), 0);
  EXPECT_EQ(line, "a\x1b" "b\x1d" "c\x1f");
  // Long flat lines are kept whole.
  std::string long_line(1000, 'q');
  ASSERT_EQ(lfmt_DecodeLine(entry, long_line, nullptr, 0, 0, LFMT_FLAT, 0, 0), 0);
  EXPECT_EQ(entry.text, long_line);
}

// One blank after a signature is enough to make the line flat text. The PostScript mark may follow
// control characters but not a blank.
TEST(LineFormat, SignaturesAreComparedExactly) {
  EXPECT_EQ(lfmt_KindOfSignature(lfmt_R5Signature()), LFMT_R5);
  EXPECT_EQ(lfmt_KindOfSignature(lfmt_R6Signature()), LFMT_R6);
  EXPECT_EQ(lfmt_KindOfSignature(std::string(lfmt_R5Signature()) + " "), LFMT_FLAT);
  EXPECT_EQ(lfmt_IsPostScript("\x07\x06%!PS-Adobe"), 1);
  EXPECT_EQ(lfmt_IsPostScript(" %!PS"), 0);
}

// The first character is the kind plus one, so \x01 is kind 0 and \x02 is kind 1; the letter 'x'
// is accepted as kind 2. A missing or negative size is refused with -1.
TEST(LineFormat, BinaryInformationLine) {
  int kind = -1;
  long long size = -1;
  EXPECT_EQ(lfmt_ParseBinaryInfo(lfmt_FormatBinaryInfo(0, 2500), kind, size), 0);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(size, 2500);
  EXPECT_EQ(lfmt_ParseBinaryInfo("\x02 17", kind, size), 0);
  EXPECT_EQ(kind, 1);
  EXPECT_EQ(lfmt_ParseBinaryInfo("x 5", kind, size), 0);
  EXPECT_EQ(kind, 2);
  EXPECT_EQ(lfmt_ParseBinaryInfo("\x01", kind, size), -1);
  EXPECT_EQ(lfmt_ParseBinaryInfo("\x01 -4", kind, size), -1);
}

}  // namespace
