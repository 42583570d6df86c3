/*
 * Reads and writes lines and blocks through buffers kept above the C library's file. Line reads
 * scan a 64 KB read buffer, and block reads first drain what is left there; wide lines add a
 * buffer of 1024 units, filled by the same byte reads. Written bytes gather in the write buffer
 * until Flush sends them, which happens when it is full, on Seek and on Close. An open must come
 * first, and crlf_, set by the lines read or by SetCrLf, decides the line end written.
 */
#include "base/names/text_file_stream.h"

#include <cstdio>
#include <cstring>

#include "base/sys/file_tests.h"
#include "base/sys/files/file_ops.h"

namespace {

constexpr size_t kReadBuffer = 64 * 1024;
constexpr size_t kWriteBuffer = 64 * 1024;
constexpr size_t kWideUnits = 1024;

}  // namespace

void TextFileStream::SetBuffering() {
  // Reads and writes are buffered here, so the runtime's buffer would only
  // add a copy.
  if (file_) std::setvbuf(file_.get(), nullptr, _IONBF, 0);
}

// A failure sticks: the unsent bytes are dropped and later writes are refused until Close or
// StartWriting clears the flag. An empty buffer leaves the file untouched, so Close and Seek can
// call this on a stream that only reads.
bool TextFileStream::Flush() {
  if (write_buffer_.empty()) return !write_error_;
  if (std::fwrite(write_buffer_.data(), 1, write_buffer_.size(), file_.get()) != write_buffer_.size())
    write_error_ = true;
  write_buffer_.clear();
  return !write_error_;
}

bool TextFileStream::WriteBytes(const char* data, size_t length) {
  if (write_error_) return false;
  if (length >= kWriteBuffer) {
    // Bytes gathered earlier have to reach the file before this large block, or the order would
    // change.
    if (!Flush()) return false;
    if (std::fwrite(data, 1, length, file_.get()) != length) write_error_ = true;
    return !write_error_;
  }
  write_buffer_.append(data, length);
  // With 65,530 bytes held, 10 more make 65,540 and all go out together. A write error may
  // therefore show only in a later call or in Close.
  if (write_buffer_.size() >= kWriteBuffer) return Flush();
  return true;
}

bool TextFileStream::FillReadBuffer() {
  if (!read_buffer_) read_buffer_ = std::make_unique_for_overwrite<char[]>(kReadBuffer);
  read_pos_ = 0;
  read_len_ = std::fread(read_buffer_.get(), 1, kReadBuffer, file_.get());
  // Nothing read means the end or an error, and only this flag tells the two apart. After a short
  // read the bytes are used first.
  if (read_len_ == 0 && std::ferror(file_.get())) read_error_ = true;
  return read_len_ > 0;
}

size_t TextFileStream::ReadBytes(char* out, size_t size) {
  size_t done = 0;
  if (read_pos_ < read_len_) {
    done = std::min(size, read_len_ - read_pos_);
    std::memcpy(out, read_buffer_.get() + read_pos_, done);
    read_pos_ += done;
  }
  // The buffer is used up here, so the file's position is right for reading straight into out:
  // with 100 bytes left over and 2048 asked for, 1948 are requested from the file.
  if (done < size) {
    size_t more = std::fread(out + done, 1, size - done, file_.get());
    if (more == 0 && std::ferror(file_.get())) read_error_ = true;
    done += more;
  }
  return done;
}

// Reads one line; the LF and a CR before it are removed. 1, -1 at the end
// with nothing read, 0 on a read error.
int TextFileStream::ReadRawLine(std::string& line) {
  line.clear();
  for (;;) {
    if (read_pos_ >= read_len_ && !FillReadBuffer()) {
      if (read_error_) return 0;
      // A last line without LF still counts as a line; the following call finds nothing and gives
      // -1.
      return line.empty() ? -1 : 1;
    }
    const char* begin = read_buffer_.get() + read_pos_;
    size_t available = read_len_ - read_pos_;
    const char* newline = static_cast<const char*>(std::memchr(begin, '\n', available));
    if (!newline) {
      line.append(begin, available);
      read_pos_ = read_len_;
      continue;
    }
    line.append(begin, newline);
    read_pos_ += static_cast<size_t>(newline - begin) + 1;
    // Tested on the collected line, not on the buffer, so a CR ending one fill and an LF starting
    // the next still pair up.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
      crlf_ = 1;
    }
    return 1;
  }
}

int TextFileStream::OpenRead(const WString& name) { return OpenRead(std::string_view(name.ToEscaped())); }

int TextFileStream::OpenRead(std::string_view name) {
  wide_count_ = wide_position_ = 0;
  wide_error_ = false;
  DropReadBuffer();
  read_error_ = false;
  // For an open stream the name is ignored, and crlf_ keeps what earlier lines showed.
  if (file_) return rafcc_Seek(file_, 0) == 0 ? 1 : 0;
  crlf_ = 0;
  if (regular_only_) {
    std::string message;
    int not_found = 0;
    if (rafcc_OpenReadRegular(file_, name, message, not_found) != 0) return 0;
  } else if (rafcc_Open(file_, name, 0, 0, 0, 0) != 0) {
    return 0;
  }
  SetBuffering();
  return 1;
}

void TextFileStream::StartWriting() {
  // Fixed here for 8-bit lines: a later SetCrLf changes only wide lines, which look at crlf_ each
  // time.
  terminator_ = crlf_ ? "\r\n" : "\n";
  SetBuffering();
  DropReadBuffer();
  write_buffer_.clear();
  write_buffer_.reserve(kWriteBuffer);
  write_error_ = false;
}

int TextFileStream::OpenWrite(const WString& name, int exclusive, int append, int backup) {
  return OpenWrite(std::string_view(name.ToEscaped()), exclusive, append, backup);
}

int TextFileStream::OpenWrite(std::string_view name, int exclusive, int append, int backup) {
  if (file_) return 0;
  int write = (!exclusive && !append) ? 1 : 0;
  if (rafcc_Open(file_, name, exclusive, write, append, backup) != 0) return 0;
  StartWriting();
  return 1;
}

int TextFileStream::AdoptForWrite(SysFile file) {
  if (file_ || !file) return 0;
  file_ = std::move(file);
  StartWriting();
  return 1;
}

int TextFileStream::Close() {
  if (!file_) return 0;
  wide_count_ = wide_position_ = 0;
  DropReadBuffer();
  // A write that failed on its way out fails the close, so that nobody takes
  // a cut file for a written one.
  bool flushed = Flush();
  write_error_ = false;
  int closed = rafcc_Close(file_);
  return flushed && closed == 0 ? 1 : 0;
}

int TextFileStream::ReadLine(WString& line) {
  line.Clear();
  if (!file_) return -1;
  int result = ReadRawLine(scratch_);
  if (result == 1) line.AssignEscaped(std::string_view(scratch_));
  return result;
}

int TextFileStream::ReadLineBuffer(std::string& line) {
  line.clear();
  if (!file_) return -1;
  return ReadRawLine(line);
}

int TextFileStream::ReadBlock(char* buffer, size_t& count, size_t size) {
  count = 0;
  if (!file_) return -1;
  read_error_ = false;
  count = ReadBytes(buffer, size);
  // A short block is a success: with 3 bytes left and 10 asked for, count is 3, and the next call
  // gives -1.
  if (count > 0) return 1;
  return read_error_ ? 0 : -1;
}

int TextFileStream::WriteBlock(const char* data, size_t length) {
  if (!file_) return 0;
  if (length == 0) return 1;
  return WriteBytes(data, length) ? 1 : 0;
}

int TextFileStream::WriteLineBuffer(std::string_view line) {
  if (!file_) return 0;
  if (terminator_.empty()) terminator_ = crlf_ ? "\r\n" : "\n";
  if (!line.empty() && !WriteBytes(line.data(), line.size())) return 0;
  return WriteBytes(terminator_.data(), terminator_.size()) ? 1 : 0;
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
  // Swapping comes after the line end is added, so LF goes out as 0x0A00 too.
  if (swapped)
    for (char16_t& unit : wide_scratch_) unit = static_cast<char16_t>((unit << 8) | (unit >> 8));
  return WriteBytes(reinterpret_cast<const char*>(wide_scratch_.data()), wide_scratch_.size() * sizeof(char16_t))
             ? 1
             : 0;
}

bool TextFileStream::FillWideBuffer(std::u16string& out, char16_t terminator) {
  out.clear();
  if (wide_buffer_.size() < kWideUnits) wide_buffer_.resize(kWideUnits);
  for (;;) {
    if (wide_position_ >= wide_count_) {
      wide_position_ = 0;
      read_error_ = false;
      wide_count_ = ReadBytes(reinterpret_cast<char*>(wide_buffer_.data()), kWideUnits * sizeof(char16_t)) /
                    sizeof(char16_t);
      if (wide_count_ == 0) {
        wide_error_ = read_error_;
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
    // No terminator yet: the piece is kept and the loop refills, so a line may be longer than 1024
    // units.
    out.append(begin, end);
    wide_position_ = wide_count_;
  }
}

int TextFileStream::ReadWideLine(WString& line, int swapped) {
  line.Clear();
  if (!file_) return -1;
  // The units are still in file order here, where a swapped LF reads as 0x0A00.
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
  DropReadBuffer();
  // Pending writes belong at the old position, so they must leave before the seek.
  if (!Flush()) return 0;
  return rafcc_Seek(file_, position) == 0 ? 1 : 0;
}

int TextFileStream::Exists(const WString& name) { return rafcc_Exists(name.ToEscaped()); }

int TextFileStream::Delete(const WString& name) { return rafcc_DeleteFile(name.ToEscaped(), 0); }
