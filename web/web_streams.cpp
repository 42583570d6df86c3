/*
 * Gathers outgoing text as separate pieces and hands incoming text out as lines or raw blocks.
 * Both reading forms of the line reader get their bytes through Ready, which calls Fill once the
 * buffer is used up, so lines and blocks can be mixed without losing or repeating data. The bytes
 * from start_ up to end_ are those not yet delivered.
 */
#include "web/web_streams.h"

#include <algorithm>
#include <cstring>

#include "base/text/wstring.h"

int StringListWriter::WriteLine(std::string_view line) {
  std::string piece(line);
  piece += "\r\n";
  total_ += piece.size();
  pieces_.push_back(std::move(piece));
  return 0;
}

int StringListWriter::WriteWideLine(const WString& line) { return WriteLine(line.ToEscaped()); }

int StringListWriter::WriteBlock(const char* data, size_t length) {
  pieces_.emplace_back(data, length);
  total_ += length;
  return 0;
}

std::string StringListWriter::Text() const {
  std::string text;
  text.reserve(total_);
  for (const std::string& piece : pieces_) text += piece;
  return text;
}

int LineReader::Open() {
  if (!inner_) return -1;
  int result = inner_->Open();
  if (result != 0) return result;
  open_ = true;
  ended_ = false;
  skip_lf_ = false;
  start_ = end_ = 0;
  return 0;
}

int LineReader::Close() {
  if (!open_) return 0;
  open_ = false;
  return inner_->Close();
}

// Overwrites the buffer, so it may run only when start_ equals end_. The end is remembered in
// ended_ and the inner stream is not read again until Open; an error is not remembered.
int LineReader::Fill() {
  if (ended_) return -2;
  size_t count = 0;
  int result = inner_->ReadBlock(buffer_, kBufferSize, count);
  if (result == -2 || (result == 0 && count == 0)) {
    ended_ = true;
    return -2;
  }
  if (result != 0) return -1;
  start_ = 0;
  end_ = count;
  return 0;
}

// Loops because dropping an owed LF can empty the buffer: after "a\r", a refill holding just "\n"
// leaves nothing, and another Fill is needed.
int LineReader::Ready() {
  for (;;) {
    if (start_ == end_) {
      int result = Fill();
      if (result != 0) return result;
    }
    if (!skip_lf_) return 0;
    skip_lf_ = false;
    if (buffer_[start_] == '\n') ++start_;
  }
}

int LineReader::ReadLine(std::string& line) {
  line.clear();
  if (!open_) return -1;
  bool any = false;
  for (;;) {
    int result = Ready();
    // An unfinished last line still counts: "a\nb" gives "a", "b", then -2, while "a\n" gives "a",
    // then -2.
    if (result == -2) return any ? 0 : -2;
    if (result != 0) return result;
    const char* from = buffer_ + start_;
    size_t available = end_ - start_;
    const char* stop = nullptr;
    for (size_t i = 0; i < available; ++i) {
      if (from[i] == '\n' || from[i] == '\r') {
        stop = from + i;
        break;
      }
    }
    if (stop == nullptr) {
      line.append(from, available);
      start_ = end_;
      any = true;
      continue;
    }
    line.append(from, static_cast<size_t>(stop - from));
    start_ += static_cast<size_t>(stop - from) + 1;
    if (*stop == '\r') skip_lf_ = true;
    return 0;
  }
}

int LineReader::ReadWideLine(WString& line) {
  std::string bytes;
  int result = ReadLine(bytes);
  if (result == 0) {
    line.AssignBytes(bytes);
  } else {
    line.Empty();
  }
  return result;
}

int LineReader::ReadBlock(char* buffer, size_t size, size_t& count) {
  count = 0;
  if (!open_) return -1;
  while (count < size) {
    int result = Ready();
    if (result == -2) break;
    if (result != 0) return result;
    size_t n = std::min(size - count, end_ - start_);
    std::memcpy(buffer + count, buffer_ + start_, n);
    start_ += n;
    count += n;
  }
  return count > 0 ? 0 : -2;
}

int TextMemoryReader::ReadBlock(char* buffer, size_t size, size_t& count) {
  // position_ never passes the text's size, so the subtraction cannot wrap.
  count = std::min(size, text_.size() - position_);
  if (count == 0) return -2;
  std::memcpy(buffer, text_.data() + position_, count);
  position_ += count;
  return 0;
}
