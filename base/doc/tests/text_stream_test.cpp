// Text files: line ends, byte-order marks, encodings and the progress monitor.
#include <gtest/gtest.h>

#include "base/doc/doc_kinds.h"
#include "base/doc/node_line_adapters.h"
#include "base/names/progress_monitor.h"
#include "base/names/text_file_stream.h"
#include "base/names/uncdoc_nodes.h"
#include "doc_test_util.h"

namespace {

using doctest::ReadBytes;
using doctest::W;
using doctest::WriteBytes;

// Keeps what readers and writers tell their host. The starting -1 is none of the expected values,
// so a missing call shows.
class HostRecord : public DocNodeHost {
 public:
  void SetEncoding(int value) override { encoding = value; }
  void SetLineEnds(int value) override { crlf = value; }
  int Commit() override {
    ++commits;
    return 0;
  }
  int encoding = -1;
  int crlf = -1;
  int commits = 0;
};

// Splits each code unit into two bytes and adds no mark; callers prepend their own. U+20AC becomes
// 20 AC in big-endian order and AC 20 in little-endian.
std::string Utf16(const std::u16string& text, bool big_endian) {
  std::string bytes;
  for (char16_t c : text) {
    char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
    bytes += big_endian ? hi : lo;
    bytes += big_endian ? lo : hi;
  }
  return bytes;
}

class TextStream : public ::testing::Test {
 protected:
  doctest::TempDir dir_;
};

TEST_F(TextStream, LineEndsFollowWhatWasRead) {
  WriteBytes(dir_.File("crlf.txt"), "a\r\nb\r\n");
  WriteBytes(dir_.File("lf.txt"), "a\nb");
  struct Case {
    std::string input;
    std::string expected;
  } cases[] = {{"crlf.txt", "x\r\n"}, {"lf.txt", "x\n"}};
  for (const Case& c : cases) {
    TextFileStream stream;
    ASSERT_EQ(stream.OpenRead(W(dir_.File(c.input))), 1);
    // Opening alone says nothing about line ends: even for crlf.txt the answer is 0 until a line
    // has been read.
    EXPECT_EQ(stream.CrLf(), 0);
    WString line;
    // Reads to the end for the side effect only: the stream learns the line end, and the same
    // object then writes with it.
    while (stream.ReadLine(line) == 1) {
    }
    EXPECT_EQ(stream.ReadLine(line), -1);
    ASSERT_EQ(stream.Close(), 1);
    ASSERT_EQ(stream.OpenWrite(W(dir_.File("out")), 0, 0, 0), 1);
    // An open stream refuses a second file with 0 and keeps the first, where the next line must
    // still arrive.
    EXPECT_EQ(stream.OpenWrite(W(dir_.File("other")), 0, 0, 0), 0);
    ASSERT_EQ(stream.WriteLine(W("x")), 1);
    ASSERT_EQ(stream.Close(), 1);
    EXPECT_EQ(ReadBytes(dir_.File("out")), c.expected) << c.input;
  }
  // A stream that has read nothing writes CR LF.
  TextFileStream fresh;
  ASSERT_EQ(fresh.OpenWrite(W(dir_.File("fresh")), 0, 0, 0), 1);
  fresh.WriteLineBuffer("y");
  fresh.Close();
  EXPECT_EQ(ReadBytes(dir_.File("fresh")), "y\r\n");
}

TEST_F(TextStream, LongLinesComeWholeAndALastLineWithoutEnd) {
  std::string long_line(2500, 'L');
  WriteBytes(dir_.File("long.txt"), long_line + "\n" + std::string(1023, 'e'));
  TextFileStream stream;
  ASSERT_EQ(stream.OpenRead(W(dir_.File("long.txt"))), 1);
  WString line;
  ASSERT_EQ(stream.ReadLine(line), 1);
  EXPECT_EQ(line.Length(), 2500);
  std::string bytes;
  // Both read calls share one position, so this one continues with the second line. Its missing
  // line end does not make it an error; the end is reported by the following call.
  ASSERT_EQ(stream.ReadLineBuffer(bytes), 1);
  EXPECT_EQ(bytes.size(), 1023u);
  EXPECT_EQ(stream.ReadLineBuffer(bytes), -1);
  EXPECT_EQ(TextFileStream::Exists(W(dir_.File("long.txt"))), 1);
}

TEST_F(TextStream, BigEndianUtf16IsReadAndWrittenBackLittleEndian) {
  // The Greek letter and the euro sign lie outside Latin-1, so a conversion through single bytes
  // would lose them.
  std::u16string text1 = u"\u0394elta \u20ac";
  std::u16string text2 = u"line two";
  WriteBytes(dir_.File("be.txt"), "\xFE\xFF" + Utf16(text1 + u"\r\n" + text2 + u"\r\n", true));
  HostRecord host;
  std::vector<std::u16string> lines;
  {
    auto reader = doc_NewFileReader(&host, W(dir_.File("be.txt")), 0);
    ASSERT_EQ(reader->Open(), 0);
    WString entry;
    while (reader->ReadEntry(entry) == 0) lines.emplace_back(entry.View());
    ASSERT_EQ(reader->Close(), 0);
  }
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], text1);
  EXPECT_EQ(lines[1], text2);
  EXPECT_EQ(host.encoding, ENC_UTF16);  // kept as the machine's order
  EXPECT_EQ(host.crlf, 1);

  // Line ends and encoding come from what the reader told the host, so the written file depends on
  // both reports being right.
  auto writer = doc_NewFileWriter(&host, W(dir_.File("le.txt")), host.crlf, 0, 0, DOC_FLAT, host.encoding);
  ASSERT_EQ(writer->Open(), 0);
  for (const auto& line : lines) ASSERT_EQ(writer->WriteEntry(WString::FromWide(line)), 0);
  ASSERT_EQ(writer->Close(), 0);
  // One commit in all, counted over the Close of the reader and that of the writer.
  EXPECT_EQ(host.commits, 1);
  EXPECT_EQ(ReadBytes(dir_.File("le.txt")), "\xFF\xFE" + Utf16(text1 + u"\r\n" + text2 + u"\r\n", false));
}

TEST_F(TextStream, ExplicitByteOrderWithoutAMark) {
  // A writer of encoding 5 marks the file FE FF and writes that order.
  auto writer = doc_NewFileWriter(nullptr, W(dir_.File("swapped.txt")), 0, 0, 0, DOC_FLAT, ENC_UTF16_SWAPPED);
  ASSERT_EQ(writer->Open(), 0);
  // U+0100 is the telling character: its bytes are 01 00 in the expected order and 00 01 in the
  // other.
  ASSERT_EQ(writer->WriteEntry(WString::FromWide(u"ab\u0100")), 0);
  ASSERT_EQ(writer->Close(), 0);
  EXPECT_EQ(ReadBytes(dir_.File("swapped.txt")), "\xFE\xFF" + Utf16(u"ab\u0100\n", true));
  // Read back as encoding 5 without looking at a mark: the same text.
  WriteBytes(dir_.File("nomark.txt"), Utf16(u"xy\n", true));
  // With no mark in the file, only the encoding given here tells the reader the byte order.
  auto reader = doc_NewFileReader(nullptr, W(dir_.File("nomark.txt")), ENC_UTF16_SWAPPED);
  ASSERT_EQ(reader->Open(), 0);
  WString entry;
  ASSERT_EQ(reader->ReadEntry(entry), 0);
  EXPECT_EQ(entry.View(), u"xy");
}

TEST_F(TextStream, EightBitFilesSwitchToTheEscapedFormAtTheFirstEsc) {
  // Byte 80 reads as the euro sign. In the third line ESC b A becomes U+E041 and ESC x space
  // U+E220: the low byte is the character, and the letter after ESC selects the high byte. The E9
  // after it still reads as an ordinary letter.
  WriteBytes(dir_.File("esc.txt"), "a\x80\nb\n\x1b\x62\x41\x1b\x78 \n\xe9\n");
  HostRecord host;
  auto reader = doc_NewFileReader(&host, W(dir_.File("esc.txt")), 0);
  ASSERT_EQ(reader->Open(), 0);
  std::vector<std::u16string> lines;
  WString entry;
  while (reader->ReadEntry(entry) == 0) lines.emplace_back(entry.View());
  reader->Close();
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], u"a\u20ac");
  EXPECT_EQ(lines[2], u"\ue041\ue220");
  EXPECT_EQ(lines[3], u"\u00e9");
  // Checked after the whole file was read, since the first two lines hold no ESC that could cause
  // the switch.
  EXPECT_EQ(host.encoding, ENC_ESCAPED);
  EXPECT_EQ(host.crlf, 0);
}

TEST_F(TextStream, Utf8FilesAndTheLineAdapters) {
  WriteBytes(dir_.File("utf8.txt"), "caf\xc3\xa9\n");
  auto reader = doc_NewFileReader(nullptr, W(dir_.File("utf8.txt")), ENC_UTF8);
  ASSERT_EQ(reader->Open(), 0);
  // The adapter works on a reader that the test still owns. It gives lines as single bytes, so the
  // two UTF-8 bytes C3 A9 arrive as one E9.
  NodeLineReader lines(reader.get());
  std::string line;
  ASSERT_EQ(lines.ReadLine(line), 0);
  EXPECT_EQ(line, "caf\xe9");
  EXPECT_EQ(lines.ReadLine(line), -2);
  // At the end the line is emptied, so the previous text cannot be taken for a new one.
  EXPECT_EQ(line, "");

  auto writer = doc_NewFileWriter(nullptr, W(dir_.File("w.txt")), 0, 0, 0, DOC_FLAT, ENC_LATIN1);
  ASSERT_EQ(writer->Open(), 0);
  // Plain lines and entries go through the same writer and each gets a line end. The test closes
  // the writer itself, and reads the file only after that.
  NodeLineWriter out(writer.get());
  ASSERT_EQ(out.WriteLine("one"), 0);
  DocEntry entry;
  entry.text = "two";
  ASSERT_EQ(out.WriteEntry(entry), 0);
  ASSERT_EQ(writer->Close(), 0);
  EXPECT_EQ(ReadBytes(dir_.File("w.txt")), "one\ntwo\n");
}

TEST_F(TextStream, AMonitorThatSaysStopEndsAReadAtLine500) {
  class Stop : public ProgressMonitor {
   public:
    // Answering 0 asks the reader to stop; the counter shows how often it was consulted.
    int KeepGoing() override {
      ++asked;
      return 0;
    }
    int asked = 0;
  } stop;
  std::string text;
  for (int i = 1; i <= 600; ++i) text += "line " + std::to_string(i) + "\n";
  WriteBytes(dir_.File("many.txt"), text);
  ProgressMonitorScope scope(&stop);
  auto reader = doc_NewFileReader(nullptr, W(dir_.File("many.txt")), 0);
  ASSERT_EQ(reader->Open(), 0);
  WString entry;
  int result = 0, count = 0;
  while ((result = reader->ReadEntry(entry)) == 0) ++count;
  EXPECT_EQ(count, 499);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(entry.ToLatin1(), "line 500");  // the 500th line still arrived
  EXPECT_EQ(stop.asked, 1);
}

TEST_F(TextStream, MissingFilesOpenSilently) {
  // Catches the messages, so that the failed Open is shown to be silent.
  doctest::Reports reports;
  auto reader = doc_NewFileReader(nullptr, W(dir_.File("absent.txt")), 0);
  EXPECT_EQ(reader->Open(), -1);
  EXPECT_TRUE(reports.texts.empty());
  auto no_file = doc_NewFileReader(nullptr, WString(), 0);
  EXPECT_EQ(no_file->Open(), -1);
  auto no_writer = doc_NewFileWriter(nullptr, WString(), 1, 0, 0, DOC_FLAT, 0);
  EXPECT_EQ(no_writer->Open(), -1);
  // Close is allowed after an Open that failed, and reports no error of its own.
  EXPECT_EQ(no_writer->Close(), 0);
}

}  // namespace
