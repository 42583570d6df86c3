// Whole line-format documents through real files: write, read, write again.
#include <gtest/gtest.h>

#include "base/doc/doc_kinds.h"
#include "base/names/line_entry_io.h"
#include "base/names/uncdoc_nodes.h"
#include "base/text/message.h"
#include "doc_test_util.h"

namespace {

using doctest::ReadBytes;
using doctest::W;
using doctest::WriteBytes;

// The collector comes from the base class, so it outlives dir_ and the body of the test. Binaries
// that were read out into files therefore still exist when the entries are written a second time.
class LineDocument : public doctest::CollectorFixture {
 protected:
  doctest::TempDir dir_;

  // Yields eleven entries in two nested sections, with the binary at index 8 and the expandable
  // table line at index 9. The round-trip test relies on these positions, so an entry added in the
  // middle shifts its checks.
  std::vector<DocEntry> SampleEntries(const std::string& binary_path) {
    std::vector<DocEntry> entries;
    // Code 27 is the default; the entries with 3 and 28 show that other codes survive. Fields that
    // add does not take are set afterwards through entries.back(), which must follow its add
    // directly.
    auto add = [&entries](int kind, int entry_class, const std::string& text, int code = 27) {
      DocEntry e;
      e.kind = kind;
      e.entry_class = entry_class;
      e.text = text;
      e.code = code;
      entries.push_back(e);
    };
    add(ENTRY_BEGIN, 7, "Chapter \x1dH heading\x1fH");
    add(ENTRY_CONTENT, 7, "plain text with \x1bx  escape and \x80 euro", 3);
    add(ENTRY_BEGIN, 4, "Table");
    add(ENTRY_CONTENT, 7, "Key, value", 28);
    add(ENTRY_END, 7, "");
    add(ENTRY_CONTENT, 23, "object 23");
    add(ENTRY_CONTENT, 24, "object 24");
    add(ENTRY_CONTENT, 25, "object 25");
    add(ENTRY_CONTENT, 26, "picture");
    entries.back().binary_file = binary_path;
    entries.back().binary_kind = 0;
    entries.back().second_flag = 1;
    add(ENTRY_CONTENT, 4, "table line");
    entries.back().expandable = 1;
    add(ENTRY_END, 7, "");
    return entries;
  }

  // Takes the entries by value because Put gets a modifiable reference; the caller's list stays as
  // it was. The first failing Put ends the document, and its result is returned after the node is
  // closed. Otherwise the result of Close counts, so an error at the very end is not lost.
  int WriteDocument(const std::string& path, std::vector<DocEntry> entries, int format) {
    auto node = doc_NewFileWriter(nullptr, W(path), 1, 0, 0, format, ENC_LATIN1);
    if (node->Open() != 0) return -1;
    LineEntryWriter writer(node.get(), 0, format);
    writer.SetConversion(R5_NO_CONVERSION);
    for (DocEntry& e : entries) {
      int result = writer.Put(e);
      if (result != 0) {
        node->Close();
        return result;
      }
    }
    return node->Close();
  }

  // The result after the loop is never 0 if the file was opened: -2 is the regular end and -1 a
  // failure. Entries read before a failure are still returned, so callers have to check result as
  // well. The format is not passed in, unlike when writing.
  std::vector<DocEntry> ReadDocument(const std::string& path, int& result) {
    std::vector<DocEntry> entries;
    auto node = doc_NewFileReader(nullptr, W(path), 0);
    result = node->Open();
    if (result != 0) return entries;
    LineEntryReader reader(node.get(), 0);
    reader.SetConversion(R5_NO_CONVERSION);
    DocEntry entry;
    while ((result = reader.Next(entry)) == 0) entries.push_back(entry);
    node->Close();
    return entries;
  }
};

TEST_F(LineDocument, Release6WithEveryClassAndABinaryRoundTripsByteForByte) {
  std::string binary(2500, '\0');
  // The step 7 shares no factor with 256, so the pattern runs through all byte values. Its second
  // byte is already 10, a line feed, which means that the reader can find the end of the binary
  // only by its size and not by looking for line ends.
  for (size_t i = 0; i < binary.size(); ++i) binary[i] = static_cast<char>((i * 7 + 3) % 256);
  WriteBytes(dir_.File("picture.bin"), binary);

  ASSERT_EQ(WriteDocument(dir_.File("first.r6"), SampleEntries(dir_.File("picture.bin")), LFMT_R6), 0);
  int result = 0;
  std::vector<DocEntry> read = ReadDocument(dir_.File("first.r6"), result);
  EXPECT_EQ(result, -2);
  ASSERT_EQ(read.size(), 11u);
  EXPECT_EQ(read[1].code, 3);
  EXPECT_EQ(read[3].code, 28);
  EXPECT_EQ(read[8].entry_class, 26);
  EXPECT_EQ(read[8].binary_kind, 0);
  EXPECT_EQ(read[8].second_flag, 1);
  // The reader puts the binary into a file of its own and names it in the entry, so the content is
  // compared and not the path.
  EXPECT_EQ(ReadBytes(read[8].binary_file), binary);
  EXPECT_EQ(read[9].text, "table line");

  // Writes what was just read, including the binary from the reader's file. Equal bytes in both
  // documents show that reading lost nothing that the format can hold.
  ASSERT_EQ(WriteDocument(dir_.File("second.r6"), read, LFMT_R6), 0);
  std::string first = ReadBytes(dir_.File("first.r6"));
  EXPECT_EQ(first, ReadBytes(dir_.File("second.r6")));
  // The signature line is ten bytes: four control characters, a blank, "6.0" and the line end.
  EXPECT_EQ(first.substr(0, 10), std::string("\x05\x18\x03\x0f 6.0\r\n"));
  // Binary kind 0 is written as \x01, followed by the size, and the raw bytes start right after
  // that line end.
  EXPECT_NE(first.find(std::string("\x01 2500\r\n") + binary), std::string::npos);
}

TEST_F(LineDocument, BinaryGoesOutInBlocksOf1024) {
  WriteBytes(dir_.File("b.bin"), std::string(2500, 'b'));
  doctest::RecordingWriter node;
  LineEntryWriter writer(&node, 0, LFMT_R6);
  DocEntry entry;
  entry.entry_class = ENTRY_CLASS_BINARY;
  entry.binary_file = dir_.File("b.bin");
  entry.binary_kind = 1;
  ASSERT_EQ(writer.Put(entry), 0);
  // Two entries precede the size line, which is the last one because the content itself goes
  // through WriteBlock: 2500 bytes as 1024 + 1024 + 452.
  ASSERT_EQ(node.entries.size(), 3u);
  EXPECT_EQ(node.entries[2], "\x02 2500");
  ASSERT_EQ(node.blocks.size(), 3u);
  EXPECT_EQ(node.blocks[0].size(), 1024u);
  EXPECT_EQ(node.blocks[1].size(), 1024u);
  EXPECT_EQ(node.blocks[2].size(), 452u);
  EXPECT_EQ(entry.binary_follows, 0);
}

// An unreadable binary does not fail the document. Put still returns 0 and writes a size of 0, so
// a reader knows that no bytes follow, and the loss is visible only in the report.
TEST_F(LineDocument, MissingBinaryIsWrittenAsSizeZeroWithItsMessage) {
  doctest::Reports reports;
  std::vector<std::string>& texts = reports.texts;
  doctest::RecordingWriter node;
  LineEntryWriter writer(&node, 0, LFMT_R6);
  DocEntry entry;
  entry.entry_class = ENTRY_CLASS_BINARY;
  entry.binary_file = dir_.File("absent.bin");
  entry.binary_kind = 0;
  ASSERT_EQ(writer.Put(entry), 0);
  EXPECT_EQ(node.entries.back(), "\x01 0");
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "Error writing binary information: can't access file " + dir_.File("absent.bin"));
}

// Just one message is expected because WriteDocument stops at the first entry that is refused.
TEST_F(LineDocument, Release5TargetRefusesAClass26Entry) {
  doctest::Reports reports;
  std::vector<std::string>& texts = reports.texts;
  WriteBytes(dir_.File("p.bin"), "xyz");
  EXPECT_EQ(WriteDocument(dir_.File("out.r5"), SampleEntries(dir_.File("p.bin")), LFMT_R5), -1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0], "Can not save as R5, not compatible object");
}

TEST_F(LineDocument, Release5AndFlatRoundTrip) {
  std::vector<DocEntry> entries;
  DocEntry begin;
  begin.kind = ENTRY_BEGIN;
  begin.expandable = 1;
  begin.text = "Section";
  entries.push_back(begin);
  DocEntry line;
  line.text = "indented        text";
  entries.push_back(line);
  DocEntry end;
  end.kind = ENTRY_END;
  entries.push_back(end);
  // In release 5 a section opens with \x06, here followed by \x05 for expandable, a content line
  // starts with \x07 and a section closes with \x08. The eight blanks in the text stay blanks and
  // are not packed into a tab.
  ASSERT_EQ(WriteDocument(dir_.File("a.r5"), entries, LFMT_R5), 0);
  EXPECT_EQ(ReadBytes(dir_.File("a.r5")),
            std::string("\x05\x18\x03\x0f 1.0\r\n\x06\x05Section\r\n\x07indented        text\r\n\x08\r\n"));
  EXPECT_EQ(lfmt_DetectKind(dir_.File("a.r5")), LFMT_R5);
  int result = 0;
  std::vector<DocEntry> read = ReadDocument(dir_.File("a.r5"), result);
  ASSERT_EQ(read.size(), 3u);
  ASSERT_EQ(WriteDocument(dir_.File("b.r5"), read, LFMT_R5), 0);
  EXPECT_EQ(ReadBytes(dir_.File("a.r5")), ReadBytes(dir_.File("b.r5")));

  // The last line has no line end but still counts as an entry. A raw escape character in a flat
  // file is read as the three characters ESC, 'x' and blank, so that it can't be mistaken for a
  // control sequence.
  WriteBytes(dir_.File("plain.txt"), "one\nt\x1bwo\nthree");
  read = ReadDocument(dir_.File("plain.txt"), result);
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[1].text, "t\x1bx wo");
  EXPECT_EQ(lfmt_DetectKind(dir_.File("plain.txt")), LFMT_FLAT);
  // A missing file also answers LFMT_FLAT, so this result does not tell whether the file exists.
  EXPECT_EQ(lfmt_DetectKind(dir_.File("missing.txt")), LFMT_FLAT);
}

// The first file has a size line without a size. The second announces 5000 bytes where three
// follow, and its entry is held back entirely instead of being returned with a truncated binary.
TEST_F(LineDocument, DamagedBinaryInformationFailsTheRead) {
  std::string doc = std::string(lfmt_R6Signature()) + "\r\n" + "\xac" "pic\r\n" + "\x01\r\n";
  WriteBytes(dir_.File("bad.r6"), doc);
  LevelMaskScope quiet(0);
  int result = 0;
  ReadDocument(dir_.File("bad.r6"), result);
  EXPECT_EQ(result, -1);
  // A size beyond the end of the file fails too, without a partial entry.
  WriteBytes(dir_.File("short.r6"), std::string(lfmt_R6Signature()) + "\r\n\xacpic\r\n\x01 5000\r\nabc");
  std::vector<DocEntry> read = ReadDocument(dir_.File("short.r6"), result);
  EXPECT_EQ(result, -1);
  EXPECT_TRUE(read.empty());
}

}  // namespace
