/*
 * Checks the conversions between encoded bytes and the UTF-16 text of a WString in both
 * directions: UTF-8 with broken input and tight limits, the single-byte tables, and types that
 * have no conversion. Decode and Wide build the values, which are compared with bytes and
 * characters written out by hand. The last test instead takes its expected text from the iconv
 * program, passing it through files in a temporary directory.
 */
#include "base/sys/encodings.h"

#include "base/sys/proc/sys_process.h"
#include "base/sys/tests/sys_test_util.h"

namespace {

std::u16string Decode(int type, std::string_view bytes) {
  WString string;
  wstr_AssignEncoded(string, type, bytes);
  return std::u16string(string.View());
}

WString Wide(std::u16string_view text) { return WString::FromWide(text); }

TEST(Utf8, DecodesAndResynchronises) {
  struct Case {
    std::string bytes;
    std::u16string expected;
  };
  // A broken sequence gives one U+FFFD for all its bytes, as E2 82 before "xy" shows, and the byte
  // that broke it is decoded afresh. In the two 3-byte forms, ED A0 BD is D83D and ED B8 80 is
  // DE00, the surrogates of U+1F600. Some literals are split because a hex escape would swallow a
  // following letter such as A.
  const Case cases[] = {
      {"\xC3\xA9", u"\u00E9"},
      {"\xE2\x82\xAC", u"\u20AC"},
      {"\x80", u"\uFFFD"},
      {"ab\xC3", u"ab"},                          // cut off at the end: dropped
      {"\xC3" "A", u"\uFFFD" "A"},                // not a continuation: starts anew
      {"\xE2\x82" "xy", u"\uFFFD" "xy"},
      {"\xF0\x9F\x98\x80", u"\U0001F600"},        // four bytes: a surrogate pair
      {"\xED\xA0\xBD\xED\xB8\x80", u"\U0001F600"},  // the pair as two 3-byte forms
      {"\xFF" "a", u"\uFFFD" "a"},
      {"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(Decode(ENC_UTF8, c.bytes), c.expected) << c.bytes;
}

TEST(Utf8, NonBmpCharactersRoundTrip) {
  WString text = Wide(u"a\U0001F600\u00E9\U00010348z");
  std::string bytes = wstr_ToUtf8(text);
  EXPECT_EQ(bytes, "a\xF0\x9F\x98\x80\xC3\xA9\xF0\x90\x8D\x88z");
  // A surrogate pair counts as four bytes, not as two 3-byte units: 1 + 4 + 2 + 4 + 1 = 12.
  EXPECT_EQ(wstr_ByteLengthUtf8(text), static_cast<int>(bytes.size()));
  EXPECT_EQ(Decode(ENC_UTF8, bytes), text.View());
}

TEST(Utf8, EncodingStopsAtTheLimitOnACharacterBoundary) {
  WString euro = Wide(u"\u20AC");
  char buffer[8];
  // With a buffer, the limit includes the closing zero: the three bytes of the euro sign need a
  // limit of 4, and under 3 nothing but the zero is written.
  EXPECT_EQ(wstr_ToEncoded(euro, ENC_UTF8, buffer, 3), 0);
  EXPECT_STREQ(buffer, "");
  EXPECT_EQ(wstr_ToEncoded(euro, ENC_UTF8, buffer, 4), 3);
  EXPECT_STREQ(buffer, "\xE2\x82\xAC");
  // U+1F600 would bring the text to five bytes, so it is left out whole instead of being cut after
  // three of its bytes.
  EXPECT_EQ(wstr_ToUtf8(Wide(u"x\U0001F600"), 4), "x");
  EXPECT_EQ(wstr_ToUtf8(Wide(u"\xD800x")), "\xEF\xBF\xBDx");  // a lone surrogate
}

TEST(Encodings, TypesWithoutAConversion) {
  WString string = Wide(u"abc");
  for (int type : {int(ENC_UTF16), int(ENC_UTF16_SWAPPED), int(ENC_UNKNOWN), 99}) {
    // The string still holds text from before, so a call that left it untouched would show. The
    // result is an empty text, which HasText tells from having none.
    wstr_AssignEncoded(string, type, "xyz");
    EXPECT_TRUE(string.HasText());
    EXPECT_EQ(string.Length(), 0);
  }
  EXPECT_EQ(wstr_ToEncoded(Wide(u"a\u0394c"), ENC_UNKNOWN), "???");
  EXPECT_EQ(wstr_ToEncoded(Wide(u"a\u0394c"), 14), "a\x94" "c");
  // ENC_LATIN1 has the euro sign at 0x80, as Windows-1252 does; in ISO 8859-1 proper that byte is
  // a control character.
  EXPECT_EQ(wstr_ToEncoded(Wide(u"\u00E9\u20AC"), ENC_LATIN1), "\xE9\x80");
  EXPECT_EQ(Decode(ENC_LATIN1, "\xE9\x80"), u"\u00E9\u20AC");
  EXPECT_EQ(Decode(ENC_ESCAPED, "\x1B\x62\x41"), u"\uE041");
  WString swapped;
  wstr_AssignSwapped(swapped, u"\u1234A");
  EXPECT_EQ(swapped.View(), u"\u3412\u4100");
}

TEST(Encodings, TableCharacters) {
  struct Case {
    int type;
    unsigned char byte;
    char16_t c;
  };
  const Case cases[] = {
      {ENC_KOI8_R, 0xC1, u'\u0430'}, {ENC_KOI8_U, 0xA4, u'\u0454'}, {ENC_KOI8_R, 0xA4, u'\u2553'},
      {ENC_KOI8_R, 0x95, u'\u2219'}, {ENC_KOI8_U, 0x95, u'\u2219'}, {ENC_ISO_8859_5, 0xA1, u'\u0401'},
      {ENC_ISO_8859_5, 0x85, u'\uFFFD'}, {ENC_ISO_8859_7, 0xA1, u'\u02BD'}, {ENC_ISO_8859_7, 0xA4, u'\uFFFD'},
      {ENC_WINDOWS_1253, 0xC1, u'\u0391'}, {ENC_CP855, 0x80, u'\u0452'}, {ENC_WINDOWS_1251, 0xC0, u'\u0410'},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wstr_ByteToWide(c.type, c.byte), c.c) << c.type << " " << int(c.byte);
    // U+FFFD marks a byte without a character, so there is no way back to check.
    if (c.c != 0xFFFD) {
      EXPECT_EQ(wstr_WideToByte(c.type, c.c), c.byte);
    }
  }
  EXPECT_EQ(wstr_UpperHalfTable(ENC_UTF8), nullptr);
  EXPECT_EQ(wstr_ByteToWide(ENC_UTF8, 0x90), u'\uFFFD');
}

TEST(Encodings, ACharacterATableCannotHoldBecomesAQuestionMark) {
  WString text = Wide(u"\u0430\u00E9\u0431\uFFFD\U0001F600\u0432");
  // The two marks after C2 stand for U+FFFD and for U+1F600, whose surrogate pair gives one mark,
  // not two. In the call below the limit of 2 counts bytes of text alone, with no place kept for a
  // closing zero.
  EXPECT_EQ(wstr_ToEncoded(text, ENC_KOI8_R), "\xC1?\xC2??\xD7");
  EXPECT_EQ(wstr_ToEncoded(text, ENC_KOI8_R, 2), "\xC1?");
}

TEST(Encodings, MeasuredLengths) {
  WString three = Wide(u"a\u0394c");
  EXPECT_EQ(wstr_ByteLengthFor(ENC_WINDOWS_1253, three), 4);
  EXPECT_EQ(wstr_ByteLengthFor(ENC_ISO_8859_7, three), 3);
  // UTF-16 is measured in units, not bytes. The Delta takes two bytes in UTF-8, so 1 + 2 + 1 = 4,
  // and three in the escaped form, so 1 + 3 + 1 = 5.
  EXPECT_EQ(wstr_ByteLengthFor(ENC_UTF16, three), 3);
  EXPECT_EQ(wstr_ByteLengthFor(ENC_UTF8, three), 4);
  EXPECT_EQ(wstr_ByteLengthFor(ENC_ESCAPED, three), 5);
  EXPECT_EQ(wstr_CodePageOf(ENC_LATIN1), 850);
  EXPECT_EQ(wstr_CodePageOf(ENC_KOI8_R), 0);
}

// Every table agrees with iconv: a text of all the table's characters,
// written by iconv in the encoding, decodes to iconv's own UTF-16, and
// encodes back to the same bytes.
class IconvAgreement : public systest::TempDirTest {};

TEST_F(IconvAgreement, EveryTableDecodesLikeIconv) {
  if (::access("/usr/bin/iconv", X_OK) != 0) GTEST_SKIP() << "needs iconv";
  const std::pair<int, const char*> encodings[] = {
      {ENC_WINDOWS_1253, "CP1253"}, {ENC_ISO_8859_7, "ISO-8859-7"}, {ENC_CP855, "IBM855"},
      {ENC_WINDOWS_1251, "CP1251"}, {ENC_ISO_8859_5, "ISO-8859-5"}, {ENC_KOI8_R, "KOI8-R"},
      {ENC_KOI8_U, "KOI8-U"},
  };
  for (const auto& [type, charset] : encodings) {
    SCOPED_TRACE(charset);
    std::u16string all = u"Plain ASCII text 0123456789 ~\t";
    const char16_t* table = wstr_UpperHalfTable(type);
    // The table covers the bytes 0x80 to 0xFF, so entry i belongs to byte 0x80 + i.
    for (int i = 0; i < 128; ++i) {
      // The first edition of ISO 8859-7 differs from iconv's in these two.
      if (table[i] != 0xFFFD && table[i] != 0x02BD && table[i] != 0x02BC) all += table[i];
    }
    WriteRaw(Path("text.utf8"), wstr_ToUtf8(WString::FromWide(all)));
    std::string output;
    int status = -1;
    ASSERT_EQ(sys_RunProgram({"iconv", "-f", "UTF-8", "-t", charset, Path("text.utf8"), "-o", Path("text.enc")},
                             status, &output),
              0);
    // Without -c, iconv fails on a character the charset lacks, so a wrong table entry of that
    // kind already stops the test here.
    ASSERT_EQ(status, 0) << output;
    // Naming the byte order keeps iconv from putting a byte order mark in front, which would count
    // as a character in the comparison.
    ASSERT_EQ(sys_RunProgram({"iconv", "-f", charset, "-t", "UTF-16LE", Path("text.enc"), "-o", Path("text.u16")},
                             status, &output),
              0);
    ASSERT_EQ(status, 0) << output;
    std::string encoded = ReadRaw(Path("text.enc"));
    std::string reference = ReadRaw(Path("text.u16"));
    std::u16string expected;
    // The low byte comes first: 30 04 is U+0430. The casts keep bytes from 0x80 up from turning
    // negative before they are combined.
    for (size_t i = 0; i + 1 < reference.size(); i += 2)
      expected += static_cast<char16_t>(static_cast<unsigned char>(reference[i]) |
                                        static_cast<unsigned char>(reference[i + 1]) << 8);
    EXPECT_EQ(expected, all);
    WString decoded;
    wstr_AssignEncoded(decoded, type, encoded);
    EXPECT_EQ(decoded.View(), expected);
    EXPECT_EQ(wstr_ToEncoded(decoded, type), encoded);
  }
}

}  // namespace
