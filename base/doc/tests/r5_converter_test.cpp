// Release-5 character conversion and its mapping tables.
#include "base/names/r5_converter.h"

#include <gtest/gtest.h>

#include "base/sys/sys_state.h"
#include "doc_test_util.h"

namespace {

using doctest::WriteBytes;

// Each test runs with HOME at an empty temporary directory and ORVA_PROJ and ORVA_COMPANY unset,
// so a table file in the real home cannot change a result. A test that needs a table writes it
// into home_ itself.
class R5 : public ::testing::Test {
 protected:
  void SetUp() override {
    saved_home_ = getenv("HOME") ? getenv("HOME") : "";
    setenv("HOME", home_.path().c_str(), 1);
    unsetenv("ORVA_PROJ");
    unsetenv("ORVA_COMPANY");
    // The resets follow the changes to the environment, so that nothing worked out from the former
    // HOME is carried into the test.
    sys_ResetForTests();
    r5_ResetForTests();
  }
  void TearDown() override {
    setenv("HOME", saved_home_.c_str(), 1);
    sys_ResetForTests();
    r5_ResetForTests();
  }
  // Every call builds its own converter, so a shift or a language directive in one line cannot
  // affect the next call.
  static std::string Decode(int source, const std::string& line) {
    R5Converter converter;
    converter.Setup(source, R5_INTERNAL);
    std::string out;
    EXPECT_EQ(converter.Decode(line, out), 0);
    return out;
  }
  // Unlike Decode, this hands the result code back, because the error tests expect -1.
  static int Encode(int target, const std::string& line, std::string& out) {
    R5Converter converter;
    converter.Setup(R5_INTERNAL, target);
    return converter.Encode(line, out);
  }
  doctest::TempDir home_;
  std::string saved_home_;
};

TEST_F(R5, DecodingByEncoding) {
  // Source 1 reads } as E5 at once, source 2 only between the bytes 0E and 0F, which themselves
  // vanish. Literals such as "\x1b" "b" are split because a hex escape takes in every hex digit
  // that follows, and b is one.
  struct Case {
    int source;
    std::string line, expected;
  } cases[] = {
      {1, "h}r", "h\xe5r"},
      {2, "h}r", "h}r"},
      {4, "\x86\x94", "\xe5\xf6"},                     // DOS letters
      {5, "\x8c", "\xe5"},                             // Macintosh letter
      {4, "\xda\xc4", "\x1b" "bl\x1b" "bq"},           // DOS box drawing
      {3, "a\x1b" "b", "a\x1bx b"},                    // a literal ESC
      {3, "\xa0\xad\xbe", "\x1bx!\x1bx\"\x1bx#"},
      {3, "\x10" "bold\x13", "\x1d" "0bold\x1f" "0"},  // code 16, then code 19
      {3, "\x1d" "u\x1f", "\x1d=u\x1f="},              // underline on and off
      {2, "\x0e}\x0f}", "\xe5}"},                      // national, then ASCII
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(c.source, c.line), c.expected) << c.line;
  R5Converter none;
  // Without conversion even byte 10 stays as it is, where source 3 turned it into 1D and 0.
  none.Setup(R5_NO_CONVERSION, R5_INTERNAL);
  std::string out;
  none.Decode("h}r\x10", out);
  EXPECT_EQ(out, "h}r\x10");
}

TEST_F(R5, LanguageDirectiveSwitchesTheEncodingOnce) {
  // One converter serves all the calls, since the encoding chosen by a directive has to last from
  // line to line.
  R5Converter converter;
  converter.Setup(R5_ASCII7, R5_INTERNAL);
  std::string out;
  converter.Decode("%LA=0", out);
  EXPECT_EQ(out, "%LA=0");
  // In plain ASCII } would stay }. It comes out as E5 because the directive before it took effect
  // from the following line on.
  converter.Decode("}", out);
  EXPECT_EQ(out, "\xe5");
  converter.Decode("%LANGUAGE=1", out);
  EXPECT_EQ(out, "%LANGUAGE=1");  // only the first directive counts
  EXPECT_EQ(converter.source(), R5_NATIONAL7);
}

TEST_F(R5, LongLinesAreCutBetweenCharacters) {
  std::string line(200, 'a');
  line += std::string(50, '\x1b');  // each becomes a three-byte escape
  std::string out = Decode(3, line);
  EXPECT_LE(out.size(), 296u);
  // Uncut, the line would take 200 + 50 * 3 = 350 bytes. After the 200 letters 96 bytes are left,
  // which hold exactly 32 escapes, so the remainder is 0 and the size is 296.
  EXPECT_EQ(out.size(), 296u - (296u - 200u) % 3u);
  EXPECT_EQ(out.substr(200, 3), "\x1bx ");
}

TEST_F(R5, EncodingByTarget) {
  // The string is reused without clearing, so the exact comparisons also require each call to
  // replace what it held.
  std::string out;
  ASSERT_EQ(Encode(2, "\xe5", out), 0);
  EXPECT_EQ(out, "\x0e}\x1a");
  ASSERT_EQ(Encode(4, "\xe5\x1b" "bq", out), 0);
  EXPECT_EQ(out, "\x86\xc4");
  // The mirror of the first case: target 1 needs 0F before a real }, as target 2 needs 0E before
  // the national letter. Both lines then end with 1A.
  ASSERT_EQ(Encode(1, "}", out), 0);
  EXPECT_EQ(out, "\x0f}\x1a");
  ASSERT_EQ(Encode(3, "\x1d" "0x\x1f" "0", out), 0);
  EXPECT_EQ(out, "\x10x\x13");
  // Each three-byte escape shrinks to one byte, the reverse of the decoding cases: ESC x space
  // gives 1B and ESC x ! gives A0.
  ASSERT_EQ(Encode(3, "\x1bx \x1bx!", out), 0);
  EXPECT_EQ(out, "\x1b\xa0");
}

// The font cases fail only because no r5markup.anp exists here; with the table of the next test,
// ESC s a can be encoded.
TEST_F(R5, EncodingErrorsReportAndFail) {
  struct Case {
    std::string line, message;
  } cases[] = {
      {"\x1bsa", "R6 -> R5 convert error. Symbol font used. Check r5markup.anp."},
      {"\x1bua", "R6 -> R5 convert error. User font used. Check r5markup.anp."},
      {"\x1bqa", "R6 -> R5 convert error. Unprotected ctrl character."},
      {"\x1d!", "R6 -> R5 convert error. Unknown markup used. Check r5markup.anp."},
  };
  for (const Case& c : cases) {
    // Built anew for each case, so the count of two covers one failure: first its cause, then the
    // general message.
    doctest::Reports reports;
    std::string out;
    EXPECT_EQ(Encode(3, c.line, out), -1);
    ASSERT_EQ(reports.texts.size(), 2u);
    EXPECT_EQ(reports.texts[0], c.message);
    EXPECT_EQ(reports.texts[1], "R6 -> R5 convert error. Write failed.");
    EXPECT_EQ(reports.levels[0], MSG_ERROR);
  }
}

TEST_F(R5, MarkupTableFromTheHomeDirectory) {
  // The table mixes upper and lower case, short and long keywords, comments after an entry and a
  // line that makes no sense; the entries around that line must still count.
  WriteBytes(home_.File("r5markup.anp"),
             "! test table\n"
             "3: LANGUAGE SYMBOL ! symbol font\n"
             "4: language user\n"
             "16: FONT 19 48\n"
             "19: FONTRESET\n"
             "26: LANGUAGERESET 26\n"
             "TRANSL USER 65 SYMB 97\n"
             "TRANSLATE GRAP 66 GRAPHIC 1\n"
             "17: FONTRES\n"
             "nonsense line\n");
  std::string out;
  ASSERT_EQ(Encode(3, "\x1bsa", out), 0);
  // Symbol text opens with code 3, from the first entry, and the line closes with 26 (1A), the
  // language reset.
  EXPECT_EQ(out, "\x03" "a\x1a");
  // Code 4 starts the user font, whose 65 (A) is translated to symbol 97 (a), hence ESC s a. Code
  // 3 then starts the symbol font, where x has no translation and stays x.
  EXPECT_EQ(Decode(3, "\x04" "A\x03x"), "\x1bsa\x1bsx");
  EXPECT_EQ(Decode(3, "\x12" "B"), "\x12" "B");  // code 18 is no language any more
  const R5MarkupTable& table = r5_Markup();
  EXPECT_EQ(table.symbol_code, 3);
  EXPECT_EQ(table.user_code, 4);
  EXPECT_EQ(table.codes[17].markup_class, R5_CLASS_NONE);
  EXPECT_EQ(table.graphic_to_graphic[66], 1);
}

TEST_F(R5, FormatNumbers) {
  // No format file exists yet. The next lookup finds one without a reset in between, so the miss
  // must not be remembered.
  EXPECT_EQ(r5_FormatNumber("memo"), 0);
  WriteBytes(home_.File("r5format.anp"), "! formats\nEXT letter 0\next DEFAULT 3\nEXT memo 5\n");
  EXPECT_EQ(r5_FormatNumber("memo"), 3);  // DEFAULT comes first
  // The order of the lines decides: memo now stands before default and gives 5. Case is ignored in
  // the name and in DEFAULT.
  EXPECT_EQ(r5_FormatNumberIn({"EXT memo 5", "EXT default 3"}, "MEMO"), 5);
  EXPECT_EQ(r5_FormatNumberIn({"EXT letter 0"}, "letter"), 0);
}

TEST_F(R5, TableLinesSplitAtTabCommaOrHash) {
  std::string key, value;
  r5_SplitTableLine("  Key \t value ", key, value);
  EXPECT_EQ(key, "Key");
  EXPECT_EQ(value, "value");
  r5_SplitTableLine("name#v", key, value);
  EXPECT_EQ(value, "v");
  // With no separator the whole line is the key, and the value is emptied instead of keeping the
  // "v" of the call before.
  r5_SplitTableLine("alone", key, value);
  EXPECT_EQ(key, "alone");
  EXPECT_EQ(value, "");
}

}  // namespace
