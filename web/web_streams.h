// The streams under the web client's request bodies and its XML reader.
//
// `StringListWriter` collects a request body: every line or block written
// becomes one piece of its own, kept in order, and the pieces' total length
// is the body's content length. A line is kept with CR LF, the line end of
// the wire.
//
// `LineReader` turns the blocks of another stream into lines: it refills a
// 1024-byte buffer by block reads of the inner stream and ends a line at LF,
// CR LF or a lone CR (the end is not delivered). A CR at the very end of the
// buffer may be the first half of a CR LF; the LF is then skipped when the
// next refill starts with it. The last line may end without a line end.
// Life: constructed (not open: reads answer -1) -> Open (opens the inner
// stream) -> ReadLine/ReadWideLine/ReadBlock (0 with data, -2 at the end)
// -> Close.
//
// `TextMemoryReader` hands out a text held in memory by block reads (-2 when
// nothing is left); the XML answers of the server are parsed through it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/names/stream_node.h"

class StringListWriter : public OutStream {
 public:
  int WriteLine(std::string_view line) override;
  // The escaped 8-bit form of the line.
  int WriteWideLine(const WString& line) override;
  int WriteBlock(const char* data, size_t length) override;

  const std::vector<std::string>& pieces() const { return pieces_; }
  size_t total() const { return total_; }
  // The pieces joined.
  std::string Text() const;

 private:
  std::vector<std::string> pieces_;
  size_t total_ = 0;
};

class LineReader : public InStream {
 public:
  static constexpr size_t kBufferSize = 1024;
  // Takes one reference of the inner stream.
  explicit LineReader(RefPtr<InStream> inner) : inner_(std::move(inner)) {}

  int Open() override;
  int Close() override;
  // One 8-bit line without its end.
  int ReadLine(std::string& line) override;
  // The line's bytes widened one by one (Latin-1).
  int ReadWideLine(WString& line) override;
  // Bytes not yet delivered as lines, first from the buffer.
  int ReadBlock(char* buffer, size_t size, size_t& count) override;

 private:
  // Refills the buffer; 0, -2 at the end of the inner stream, -1 on error.
  int Fill();
  // Bytes stand in the buffer, an LF owed to a CR skipped; as Fill.
  int Ready();

  RefPtr<InStream> inner_;
  bool open_ = false;
  bool ended_ = false;
  // The previous line ended in a CR whose LF may still come.
  bool skip_lf_ = false;
  char buffer_[kBufferSize];
  size_t start_ = 0, end_ = 0;
};

class TextMemoryReader : public InStream {
 public:
  explicit TextMemoryReader(std::string text) : text_(std::move(text)) {}
  int ReadBlock(char* buffer, size_t size, size_t& count) override;

 private:
  std::string text_;
  size_t position_ = 0;
};
