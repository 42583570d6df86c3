/*
 * Checks how files are described by their first bytes. Magic lines from the project and company
 * files fill one table, in that order, and a description comes from the first entry that fits.
 * Where none fits, the kind of node, the size, the mode or the text itself decides. The
 * process-wide table is emptied around each test by the fixture, while the format test fills a
 * table of its own.
 */
#include "base/names/magic_table.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "names_fixture.h"

namespace {

using MagicTest = namestest::FileTablesTest;

TEST_F(MagicTest, DescribesFilesByTheirFirstBytes) {
  Write("proj/magic",
        "# comments and continuation lines are skipped\n"
        ">4 string x continuation\n"
        "0 string %PDF- PDF document\n"
        "4 long 0x01020304 four bytes at four\n"
        "0 string \\e[ escape sequence\n"
        "0 short 0x4d5a dos executable\n"
        "-2 string ab before the start\n"
        "510 string abcd past the end\n"
        "0 unknown xx skipped type\n");
  // The first line also fits a.pdf, but the project's entry was read earlier and wins.
  Write("company/magic", "0 string %PDF PDF from the company\n0 string #!/bin/sh company script\n");
  Set("ORVA_PROJ", Dir("proj"));
  Set("ORVA_COMPANY", Dir("company"));
  MagicTable& table = ftype_GlobalMagic();
  ftype_LoadMagic(table, "KIVRASTO_ROOT");
  ASSERT_TRUE(table.loaded);
  EXPECT_EQ(table.entries.size(), 7u);

  Write("work/a.pdf", "%PDF-1.4\n...");
  // The length is given because the text starts with zero bytes and would otherwise come out
  // empty. The bytes 01 02 03 04 at offset 4 equal 0x01020304 with the high byte first.
  Write("work/bytes", std::string("\0\0\0\0\x01\x02\x03\x04zz", 10));
  Write("work/esc", "\x1b[0m");
  // 'M' is 0x4d and 'Z' is 0x5a, which gives the short 0x4d5a, again high byte first.
  Write("work/mz", "MZ\x90");
  Write("work/empty", "");
  Write("work/script", "#!/bin/sh\necho hi\n");
  // Only the execute bits set below make this a shell script; the same kind of text without them
  // is "ascii text".
  Write("work/run", "echo hi\n");
  ::chmod(Dir("work/run").c_str(), 0755);
  Write("work/plain", "just text");
  // 512 bytes read, an entry at 510 of length 4 reaches past them.
  Write("work/long", std::string(510, 'x') + "abcd");
  struct Case {
    const char* name;
    const char* description;
  };
  const Case cases[] = {
      {"work/a.pdf", "PDF document"},
      {"work/bytes", "four bytes at four"},
      {"work/esc", "escape sequence"},
      {"work/mz", "dos executable"},
      {"work", "directory"},
      {"work/empty", "empty file"},
      {"work/script", "company script"},
      {"work/run", "shell script"},
      {"work/plain", "ascii text"},
      {"work/long", "ascii text"},
      {"work/missing", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ftype_DescribeGlobal(Dir(c.name)), c.description) << c.name;
  // A device is described by its node type, not by what reading it would give.
  EXPECT_EQ(ftype_DescribeGlobal("/dev/null"), "character special file");
}

TEST_F(MagicTest, FormatErrorStopsReading) {
  Write("m", "0 string A first\nnot-a-number string B second\n0 string C third\n");
  MagicTable table;
  testing::internal::CaptureStderr();
  EXPECT_EQ(ftype_ReadMagicFile(table, Dir("m")), 0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Parse magic number, format error\n");
  // The bad second line ends the reading: the first entry stays and the third is never reached.
  // The result is 0, the same as for a file that does not exist.
  ASSERT_EQ(table.entries.size(), 1u);
  EXPECT_EQ(ftype_ReadMagicFile(table, Dir("none")), 0);
}

TEST(MagicStrings, DecodeEscapes) {
  EXPECT_EQ(ftype_DecodeMagicString("\\e["), "\x1b[");
  // Octal digits end at the first other character: 101 is 65, 'A', and the single 0 before 'x' is
  // a zero byte, which is why the expected text needs a length.
  EXPECT_EQ(ftype_DecodeMagicString("\\101\\0x"), std::string("A\0x", 3));
  EXPECT_EQ(ftype_DecodeMagicString("\\^A\\^?\\^\\e"), std::string("\x01\x7f\x1b", 3));
  // An unknown escape such as "\q" gives the letter alone, and a backslash at the very end stays.
  EXPECT_EQ(ftype_DecodeMagicString("\\a\\b\\f\\n\\r\\t\\v\\q\\"), "\a\b\f\n\r\t\vq\\");
}

}  // namespace
