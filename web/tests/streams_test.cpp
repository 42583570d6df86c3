// The line reader, the character stream with its marks, and the writer that
// collects request bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/text/wstring.h"
#include "base/names/char_stream.h"
#include "web/web_streams.h"

namespace {

// A stream that hands out its text in blocks of a fixed size, so that line
// ends fall where a test wants them relative to the reader's buffer.
class ChunkedStream : public InStream {
 public:
  ChunkedStream(std::string text, size_t chunk) : text_(std::move(text)), chunk_(chunk) {}
  int ReadBlock(char* buffer, size_t size, size_t& count) override {
    count = std::min({size, chunk_, text_.size() - position_});
    if (count == 0) return -2;
    text_.copy(buffer, count, position_);
    position_ += count;
    return 0;
  }

 private:
  std::string text_;
  size_t chunk_;
  size_t position_ = 0;
};

std::vector<std::string> ReadAll(InStream& reader) {
  std::vector<std::string> lines;
  std::string line;
  while (reader.ReadLine(line) == 0) lines.push_back(line);
  return lines;
}

RefPtr<InStream> Memory(std::string text) { return RefPtr<InStream>::Adopt(new TextMemoryReader(std::move(text))); }

TEST(WebLineReader, EveryLineEndAndALastLineWithout) {
  LineReader reader(Memory("lf\ncrlf\r\ncr\rempty next\n\nlast"));
  std::string line;
  EXPECT_EQ(reader.ReadLine(line), -1) << "a reader that is not open";
  ASSERT_EQ(reader.Open(), 0);
  EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{"lf", "crlf", "cr", "empty next", "", "last"}));
  EXPECT_EQ(reader.ReadLine(line), -2);
  EXPECT_EQ(reader.Close(), 0);
}

TEST(WebLineReader, LineEndsAcrossTheRefillBoundary) {
  const size_t n = LineReader::kBufferSize;
  // A CR LF split by the refill, a lone CR as the buffer's last byte, and a
  // line longer than the buffer; each through whole and tiny blocks.
  const std::string first(n - 1, 'a');
  const std::string second(n - 1, 'b');
  const std::string long_line(3 * n + 7, 'c');
  const std::string text = first + "\r\n" + second + "\r" + long_line + "\r\nend";
  for (size_t chunk : {n, size_t{1}, size_t{7}, size_t{4096}}) {
    LineReader reader(RefPtr<InStream>::Adopt(new ChunkedStream(text, chunk)));
    ASSERT_EQ(reader.Open(), 0);
    EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{first, second, long_line, "end"})) << "chunk " << chunk;
  }
  // The lone CR on the boundary followed by a plain line: nothing is lost.
  LineReader reader(Memory(std::string(n - 1, 'x') + "\ry\n"));
  ASSERT_EQ(reader.Open(), 0);
  EXPECT_EQ(ReadAll(reader), (std::vector<std::string>{std::string(n - 1, 'x'), "y"}));
}

TEST(WebLineReader, BlocksAfterLinesAndWideLines) {
  LineReader reader(Memory("head\r\nbody bytes\r\n"));
  ASSERT_EQ(reader.Open(), 0);
  WString head;
  ASSERT_EQ(reader.ReadWideLine(head), 0);
  EXPECT_EQ(head.ToLatin1(), "head");
  char buffer[64];
  size_t count = 0;
  ASSERT_EQ(reader.ReadBlock(buffer, sizeof buffer, count), 0);
  EXPECT_EQ(std::string(buffer, count), "body bytes\r\n");
  EXPECT_EQ(reader.ReadBlock(buffer, sizeof buffer, count), -2);
}

// The characters a stream hands out until the end, line ends as '|'.
std::string Drain(CharStream& in, size_t limit = 1000) {
  std::string out;
  while (out.size() < limit) {
    if (in.AtLineEnd()) out += '|';
    int c = in.Next();
    if (c == 0) break;
    if (c != ' ' || out.empty() || out.back() != '|') out += static_cast<char>(c);
  }
  return out;
}

TEST(WebCharStream, ResetAcrossALineEndReturnsToTheMark) {
  LineReader reader(Memory("ab\ncd\nef\n"));
  ASSERT_EQ(reader.Open(), 0);
  CharStream in(&reader);
  EXPECT_EQ(in.Next(), 'a');
  in.Mark();
  EXPECT_EQ(in.Next(), 'b');
  EXPECT_EQ(in.Next(), ' ') << "the end of a line reads as a blank";
  EXPECT_EQ(in.Next(), 'c');
  EXPECT_EQ(in.Next(), 'd');
  EXPECT_EQ(in.Next(), ' ');
  EXPECT_EQ(in.Peek(), 'e');
  EXPECT_EQ(in.kept_lines(), 3u);
  ASSERT_EQ(in.Reset(), 0);
  EXPECT_EQ(in.Line(), "ab");
  EXPECT_EQ(in.Next(), 'b');
  // Lines read ahead before the reset are handed out again, in order.
  EXPECT_EQ(Drain(in), "|cd|ef|");
  EXPECT_EQ(in.Next(), 0);
  EXPECT_EQ(in.Reset(), -1) << "no mark left";
}

TEST(WebCharStream, CommitWithNoMarkLeftDropsTheKeptLines) {
  LineReader reader(Memory("one\ntwo\nthree\nfour"));
  ASSERT_EQ(reader.Open(), 0);
  CharStream in(&reader);
  in.Mark();
  in.Next();
  in.Mark();
  for (int i = 0; i < 6; ++i) in.Next();  // "ne", line end, "two"
  EXPECT_EQ(in.Line(), "two");
  ASSERT_EQ(in.Commit(), 0);
  EXPECT_EQ(in.kept_lines(), 2u) << "the outer mark still holds its line";
  ASSERT_EQ(in.Commit(), 0);
  EXPECT_EQ(in.kept_lines(), 1u);
  EXPECT_EQ(Drain(in), "|three|four|");
  EXPECT_EQ(in.Commit(), -1);
}

TEST(WebCharStream, ControlsReadAsBlanksAndWholeLines) {
  LineReader reader(Memory("a\tb\x01" "c\nrest of line\nnext\n"));
  ASSERT_EQ(reader.Open(), 0);
  CharStream in(&reader);
  EXPECT_EQ(Drain(in, 5), "a b c");
  std::string line;
  ASSERT_EQ(in.NextLine(line), 0);
  EXPECT_EQ(line, "rest of line");
  EXPECT_EQ(in.AtLineEnd(), 1);
  ASSERT_EQ(in.NextLine(line), 0);
  EXPECT_EQ(line, "next");
  EXPECT_EQ(in.NextLine(line), -2);
}

TEST(WebStringListWriter, PiecesInOrderWithTheirTotal) {
  StringListWriter writer;
  writer.WriteLine("<a>");
  writer.WriteBlock("xyz", 3);
  writer.WriteWideLine(WString("</a>"));
  EXPECT_EQ(writer.pieces(), (std::vector<std::string>{"<a>\r\n", "xyz", "</a>\r\n"}));
  EXPECT_EQ(writer.total(), 14u);
  EXPECT_EQ(writer.Text(), "<a>\r\nxyz</a>\r\n");
}

}  // namespace
