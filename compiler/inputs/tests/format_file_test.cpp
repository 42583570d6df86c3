// FORMAT documents read whole: a release-6 document with a definition, a
// false condition block and entries that are no directives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/doc/tests/doc_test_util.h"
#include "base/names/line_entry_io.h"
#include "base/names/logical_names.h"
#include "base/names/uncdoc_nodes.h"
#include "compiler/inputs/format_settings.h"

namespace {

// Entries in memory: "+text" begins a block, "-" ends one.
int WriteRelease6(const std::string& path, const std::vector<std::string>& lines) {
  // The writer works on the node it is given, so the node is opened before the first entry is put
  // and closed after the last one. A failed open gives -1, a failed Put its own code and otherwise
  // Close's result, so a caller need only compare with 0.
  auto node = doc_NewFileWriter(nullptr, doctest::W(path), 1, 0, 0, LFMT_R6, ENC_LATIN1);
  if (node->Open() != 0) return -1;
  LineEntryWriter writer(node.get(), 0, LFMT_R6);
  for (const std::string& line : lines) {
    DocEntry entry;
    // The test for "-" is on the whole line, so text that merely starts with a minus stays
    // ordinary. A "+" is cut off, so "+%IF x" begins a block whose text is "%IF x".
    if (line == "-") {
      entry.kind = ENTRY_END;
    } else if (line.starts_with("+")) {
      entry.kind = ENTRY_BEGIN;
      entry.text = line.substr(1);
    } else {
      entry.text = line;
    }
    if (int rc = writer.Put(entry)) return rc;
  }
  return node->Close();
}

// GetValue's result is not looked at, so a setting it leaves unfilled reads as an empty string.
std::string Value(const FormatSettings& settings, int index) {
  std::string value;
  settings.GetValue(index, value);
  return value;
}

// Names and settings are made anew for each test, so a value read in one test cannot satisfy an
// expectation in another.
class FormatFile : public doctest::CollectorFixture {
 protected:
  doctest::TempDir dir_;
  LogicalNames names_;
  FormatSettings settings_;
};

TEST_F(FormatFile, ReadsTheDirectivesOfEveryEntryItsConditionsLetThrough) {
  std::string path = dir_.File("layout.fmt");
  ASSERT_EQ(WriteRelease6(path, {
                                    "%DEFINE site = 'north'",
                                    "%BE '/*'",
                                    "%B=5",
                                    "%R=5",
                                    "%PAGE_COL=80 %PAGE_LINE=2",
                                    "%BOLD=N",
                                    "%BOLD=Y",
                                    "%ITALIC=yes",
                                    "%ADAPTATION='it''s'",
                                    "%MYVAR='abc'",
                                    "%myvar=7",
                                    "Ordinary words %PRETTY=Y",
                                    "%IF site = 'north'; %PRINTER=3",
                                    "%IF site = 'south'; %STANDARD=4",
                                    "+%IF site = 'south' southern layout",
                                    "%PAGE_ONE=9",
                                    "%ENDCOMMENT '*/'",
                                    "-",
                                    "%TITLE_TEXT=12 then words %TITLE_CHAP=3",
                                }),
            0);
  // The expectations below need the whole document read, including what follows the false block.
  EXPECT_EQ(fensil_read_format_file(path, names_, settings_), 0);
  // "%BE" was enough to name this setting, and it takes its value after a blank instead of "=".
  EXPECT_EQ(Value(settings_, FORMAT_BEGINCOMMENT), "/*");
  EXPECT_EQ(Value(settings_, 45), "5");   // RIGHT_MARGIN
  EXPECT_EQ(Value(settings_, 37), "80");  // PAGE_COL
  EXPECT_EQ(Value(settings_, 38), "2");   // PAGE_LINE
  // BOLD is given twice, N and then Y, so the later entry must win.
  EXPECT_EQ(Value(settings_, 3), "1");    // BOLD
  EXPECT_EQ(Value(settings_, 27), "1");   // ITALIC
  // A doubled quote inside a quoted value stands for one quote, so 'it''s' gives it's.
  EXPECT_EQ(Value(settings_, 61), "it's");
  EXPECT_EQ(Value(settings_, 43), "0");   // PRETTY after ordinary words
  EXPECT_EQ(Value(settings_, 44), "3");   // PRINTER under a true condition
  EXPECT_EQ(Value(settings_, 47), "0");   // STANDARD under a false one
  // The block's condition covers its inner entries, so the 9 written there must not replace the
  // value 1.
  EXPECT_EQ(Value(settings_, 39), "1");   // PAGE_ONE in the false block
  EXPECT_EQ(Value(settings_, FORMAT_ENDCOMMENT), "");
  EXPECT_EQ(Value(settings_, 52), "12");  // TITLE_TEXT
  EXPECT_EQ(Value(settings_, 50), "0");   // TITLE_CHAP after words
  // The two are B and MYVAR. "%B=5" became a variable of its own, although "%BE" and "%R" were
  // taken as shortened setting names.
  ASSERT_EQ(settings_.users().size(), 2u);
  EXPECT_EQ(settings_.FindUser("B")->number, 5);
  // "%MYVAR='abc'" and "%myvar=7" meet in one variable, as case does not count; the second
  // assignment changes its kind along with its value.
  EXPECT_EQ(settings_.FindUser("MYVAR")->kind, 'i');
  EXPECT_EQ(settings_.FindUser("MYVAR")->number, 7);
}

TEST_F(FormatFile, APlainTextFileIsReadLineByLine) {
  std::string path = dir_.File("plain.fmt");
  // The file mixes CR LF and LF line ends and has an empty line. The expected values hold no CR,
  // so the line end must be removed whole.
  doctest::WriteBytes(path, "%BEGINCOMMENT '<!--'\r\n%ENDCOMMENT '-->'\r\n\r\n%PS_WRAP=60\n");
  EXPECT_EQ(fensil_read_format_file(path, names_, settings_), 0);
  EXPECT_EQ(Value(settings_, FORMAT_BEGINCOMMENT), "<!--");
  EXPECT_EQ(Value(settings_, FORMAT_ENDCOMMENT), "-->");
  EXPECT_EQ(Value(settings_, 72), "60");
}

TEST_F(FormatFile, AMissingDocumentChangesNothing) {
  EXPECT_EQ(fensil_read_format_file(dir_.File("absent.fmt"), names_, settings_), -1);
  // The value is the one PAGE_COL has before a document is read, which shows that the failed call
  // left it alone.
  EXPECT_EQ(Value(settings_, 37), "70");
}

}  // namespace
