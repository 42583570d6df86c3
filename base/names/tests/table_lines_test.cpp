// The lines of a mount table as every reader takes them: a table is built
// for each way of placing byte-order marks before its lines (none, one or
// two before each), each kind of line end (LF, CR LF, a CR alone, all three
// mixed with a last line without one) and each encoding (UTF-8, UTF-16 in
// both byte orders), and each of its entries must map its name with
// nothing said.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/names/convert_table.h"
#include "base/names/tests/names_fixture.h"
#include "base/sys/sys_path.h"
#include "base/sys/encodings.h"

namespace {

const std::u16string kEntries[] = {u"/data/a /real/a", u"/data/b /real/b", u"/data/\u00E9 /real/\u00E9",
                                   u"/data/d /real/d"};
const char* const kNames[] = {"a", "b", "\xC3\xA9", "d"};

enum class Encoding { kUtf8, kUtf16, kUtf16Swapped };

// The file's bytes for its text; a UTF-16 file starts with its mark.
std::string Bytes(const std::u16string& text, Encoding encoding) {
  std::string out;
  if (encoding == Encoding::kUtf8) {
    for (const char16_t unit : text) wstr_AppendUtf8(out, unit);
    return out;
  }
  const bool swapped = encoding == Encoding::kUtf16Swapped;
  out = swapped ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : text) {
    const char low = static_cast<char>(unit & 0xFF);
    const char high = static_cast<char>(unit >> 8);
    out += swapped ? high : low;
    out += swapped ? low : high;
  }
  return out;
}

class Utf8Names {
 public:
  Utf8Names() : previous_(sys_SetNamesUtf8(true)) {}
  ~Utf8Names() { sys_SetNamesUtf8(previous_); }

 private:
  bool previous_;
};

using TableLines = namestest::NamesTest;

TEST_F(TableLines, EveryEntryAppliesWhateverMarksLineEndsAndEncoding) {
  Utf8Names utf8;
  const std::vector<std::u16string> endings[] = {
      {u"\n", u"\n", u"\n", u"\n"},
      {u"\r\n", u"\r\n", u"\r\n", u"\r\n"},
      {u"\r", u"\r", u"\r", u"\r"},
      {u"\r", u"\n", u"\r\n", u""},
  };
  int tables = 0;
  for (const Encoding encoding : {Encoding::kUtf8, Encoding::kUtf16, Encoding::kUtf16Swapped}) {
    for (const std::vector<std::u16string>& ends : endings) {
      // How many marks stand before each line, counted in base 3.
      for (int placing = 0; placing < 81; ++placing) {
        std::u16string text;
        std::string shown;
        for (int line = 0, marks = placing; line < 4; ++line, marks /= 3) {
          text.append(static_cast<std::size_t>(marks % 3), u'\uFEFF');
          text += kEntries[line] + ends[line];
          shown += std::to_string(marks % 3);
        }
        SCOPED_TRACE(::testing::Message() << "encoding " << static_cast<int>(encoding) << ", marks " << shown
                                          << ", ends " << (ends[0] == u"\r" ? "CR" : ends[0] == u"\n" ? "LF" : "CRLF")
                                          << (ends[3].empty() ? " mixed" : ""));
        Write("home/mount.cfg", Bytes(text, encoding));
        namestest::Reports reports;
        ConvertTable table;
        ASSERT_EQ(table.LoadLevel(1), 0);
        ASSERT_EQ(table.Pairs().size(), 4u);
        for (const char* name : kNames) {
          std::string mapped = sys_FromNative("/data/" + std::string(name) + "/x.txt");
          table.Convert(mapped);
          ASSERT_EQ(sys_ToNativeText(mapped), "/real/" + std::string(name) + "/x.txt");
        }
        ASSERT_EQ(reports.texts, std::vector<std::string>{});
        ++tables;
      }
    }
  }
  EXPECT_EQ(tables, 3 * 4 * 81);
}

// A program without the web client applies no level on a server: the first
// time it loads the tables it names the level it leaves out, once.
TEST_F(TableLines, ALevelOnAServerIsNamedByAProgramThatReadsNone) {
  Set("ORVA_PROJ", "http://127.0.0.1:9/proj/");
  Write("home/mount.cfg", "/data/a /real/a\n");
  namestest::Reports reports;
  std::string mapped = "/data/a/x.txt";
  EXPECT_EQ(convert_Global().Convert(mapped), "/real/a/x.txt");
  mapped = "/data/a/y.txt";
  EXPECT_EQ(convert_Global().Convert(mapped), "/real/a/y.txt");
  EXPECT_EQ(reports.texts, std::vector<std::string>{"4 Read mount file: http://127.0.0.1:9/proj/pcmount.cfg: this "
                                                    "program reads no mount table on a server: the PROJECT level is "
                                                    "not applied"});
}

}  // namespace
