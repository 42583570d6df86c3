/*
 * Reads and writes one file through a C stream, as escaped text lines, raw blocks or lines of
 * 16-bit units. Byte and wide line reads set crlf_ once a line ends in CR LF; the flag outlives
 * Close, so an object that reads a file, closes it and opens one for writing keeps that line
 * ending. Wide reads run ahead through a buffer of their own, so the stream's position is then
 * past the last line returned. Reads give 1 for data, -1 at the end or with no open file, and 0 on
 * an error.
 */
#include "base/doc/text_file_stream.h"

#include <cstdio>
#include <cstring>

#include "base/sys/file_tests.h"
#include "base/sys/file_ops.h"

namespace {

constexpr size_t kPiece = 1024;
constexpr size_t kWideUnits = 1024;

// Reads one line in pieces; the LF and a CR before it are removed. 1, -1 at
// the end with nothing read, 0 on a read error.
int ReadRawLine(std::FILE* stream, std::string& line, int& crlf) {
  line.clear();
  char piece[kPiece];
  for (;;) {
    if (!std::fgets(piece, sizeof piece, stream)) {
      if (std::ferror(stream)) return 0;
      return line.empty() ? -1 : 1;
    }
    // fgets stores at most 1023 characters here, so a longer line arrives in several pieces and
    // only the last one ends in LF.
    size_t length = std::strlen(piece);
    line.append(piece, length);
    if (length > 0 && piece[length - 1] == '\n') {
      line.pop_back();
      // The CR is looked for in the joined line, not in the piece: it may have ended the piece
      // before, with the LF alone in this one.
      if (!line.empty() && line.back() == '\r') {
        line.pop_back();
        crlf = 1;
      }
      return 1;
    }
  }
}

}  // namespace

int TextFileStream::OpenRead(const WString& name) {
  wide_count_ = wide_position_ = 0;
  wide_error_ = false;
  // A file that is already open is rewound and the name is not used; crlf_ keeps what earlier
  // reads found.
  if (file_) return rafcc_Seek(file_, 0) == 0 ? 1 : 0;
  crlf_ = 0;
  return rafcc_Open(file_, name.ToEscaped(), 0, 0, 0, 0) == 0 ? 1 : 0;
}

int TextFileStream::OpenWrite(const WString& name, int exclusive, int append, int backup) {
  if (file_) return 0;
  // Settled before the open, from the line ends of the last file read.
  terminator_ = crlf_ ? "\r\n" : "\n";
  int write = (!exclusive && !append) ? 1 : 0;
  return rafcc_Open(file_, name.ToEscaped(), exclusive, write, append, backup) == 0 ? 1 : 0;
}

int TextFileStream::Close() {
  if (!file_) return 0;
  wide_count_ = wide_position_ = 0;
  return rafcc_Close(file_) == 0 ? 1 : 0;
}

int TextFileStream::ReadLine(WString& line) {
  line.Clear();
  if (!file_) return -1;
  int result = ReadRawLine(file_.get(), scratch_, crlf_);
  if (result == 1) line.AssignEscaped(std::string_view(scratch_));
  return result;
}

int TextFileStream::ReadLineBuffer(std::string& line) {
  line.clear();
  if (!file_) return -1;
  return ReadRawLine(file_.get(), line, crlf_);
}

int TextFileStream::ReadBlock(char* buffer, size_t& count, size_t size) {
  count = 0;
  if (!file_) return -1;
  count = std::fread(buffer, 1, size, file_.get());
  // A short read still counts as data, so the caller must go by count; the end or an error shows
  // once nothing could be read.
  if (count > 0) return 1;
  return std::ferror(file_.get()) ? 0 : -1;
}

int TextFileStream::WriteBlock(const char* data, size_t length) {
  if (!file_) return 0;
  if (length == 0) return 1;
  return std::fwrite(data, 1, length, file_.get()) == length ? 1 : 0;
}

int TextFileStream::WriteLineBuffer(std::string_view line) {
  if (!file_) return 0;
  // Covers a stream on which OpenWrite has not chosen a line end; the choice then holds for later
  // lines.
  if (terminator_.empty()) terminator_ = crlf_ ? "\r\n" : "\n";
  if (!line.empty() && std::fwrite(line.data(), 1, line.size(), file_.get()) != line.size()) return 0;
  return std::fwrite(terminator_.data(), 1, terminator_.size(), file_.get()) == terminator_.size() ? 1 : 0;
}

int TextFileStream::WriteLine(const WString& line) {
  if (!file_) return 0;
  scratch_ = line.ToEscaped();
  return WriteLineBuffer(scratch_);
}

int TextFileStream::WriteWideLine(const WString& line, int swapped) {
  if (!file_) return 0;
  wide_scratch_.assign(line.View());
  if (crlf_) wide_scratch_ += u'\r';
  wide_scratch_ += u'\n';
  // Swapping comes after the line end is added, so that is swapped too: 0x000A is written as
  // 0x0A00, which ReadWideLine looks for when swapped.
  if (swapped)
    for (char16_t& unit : wide_scratch_) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
  size_t count = wide_scratch_.size();
  return std::fwrite(wide_scratch_.data(), sizeof(char16_t), count, file_.get()) == count ? 1 : 0;
}

// Collects units up to and including the terminator, over as many refills as the line needs. False
// means nothing was left to return; a last line without terminator still gives true.
bool TextFileStream::FillWideBuffer(std::u16string& out, char16_t terminator) {
  out.clear();
  if (wide_buffer_.size() < kWideUnits) wide_buffer_.resize(kWideUnits);
  for (;;) {
    if (wide_position_ >= wide_count_) {
      wide_position_ = 0;
      wide_count_ = std::fread(wide_buffer_.data(), sizeof(char16_t), kWideUnits, file_.get());
      if (wide_count_ == 0) {
        wide_error_ = std::ferror(file_.get()) != 0;
        return !out.empty();
      }
    }
    const char16_t* begin = wide_buffer_.data() + wide_position_;
    const char16_t* end = wide_buffer_.data() + wide_count_;
    const char16_t* found = std::char_traits<char16_t>::find(begin, end - begin, terminator);
    if (found) {
      out.append(begin, found + 1);
      wide_position_ = static_cast<size_t>(found + 1 - wide_buffer_.data());
      return true;
    }
    out.append(begin, end);
    wide_position_ = wide_count_;
  }
}

int TextFileStream::ReadWideLine(WString& line, int swapped) {
  line.Clear();
  if (!file_) return -1;
  // The buffer holds units as they were read, so LF and CR are compared in the file's byte order.
  const char16_t terminator = swapped ? 0x0A00 : 0x000A;
  const char16_t cr = swapped ? 0x0D00 : 0x000D;
  std::u16string text;
  if (!FillWideBuffer(text, terminator)) return wide_error_ ? 0 : -1;
  if (!text.empty() && text.back() == terminator) {
    text.pop_back();
    if (!text.empty() && text.back() == cr) {
      text.pop_back();
      crlf_ = 1;
    }
  }
  line.SetWide(text);
  return 1;
}

int TextFileStream::Seek(long long position) {
  if (!file_) return 0;
  if (position == 0) wide_count_ = wide_position_ = 0;
  return rafcc_Seek(file_, position) == 0 ? 1 : 0;
}

int TextFileStream::Exists(const WString& name) { return rafcc_Exists(name.ToEscaped()); }

int TextFileStream::Delete(const WString& name) { return rafcc_DeleteFile(name.ToEscaped(), 0); }
