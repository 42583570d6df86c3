/*
 * Puts the document nodes' streams on top of TextFileStream, turning its 1, 0 and -1 into 0, -1
 * and -2. A reader is opened, then asked for its encoding, which skips a UTF-16 mark, and then
 * read by lines or blocks; a writer is opened and written. Each keeps its own open flag and line
 * count, and moved lines pass through CountLine, which may stop the work.
 */
#include "base/names/text_file_nodes.h"

#include "base/names/progress_monitor.h"
#include "base/names/table_lines.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

int StreamResult(int result) { return result == 1 ? 0 : result == -1 ? -2 : -1; }

int CloseStream(bool& open, TextFileStream& stream) {
  if (!open) return 0;
  // Cleared before the close, so a failed close is not tried again and the next call answers 0.
  open = false;
  return stream.Close() == 1 ? 0 : -1;
}

// Counts a moved line and asks the monitor every 500 lines; -1 to stop.
int CountLine(int& count) {
  ++count;
  if (count % kProgressLines == 0 && !progress_Monitor().KeepGoing()) return -1;
  return 0;
}

}  // namespace

TextFileReader::TextFileReader(std::string path, int encoding)
    : path_(std::move(path)), encoding_(encoding == 0 ? ENC_LATIN1 : encoding) {
  if (encoding_ == ENC_UTF16_SWAPPED) swap_ = 1;
}

int TextFileReader::Open() {
  line_count_ = 0;
  // This rewinds to byte 0, mark included, so DetectEncoding has to run again before lines are
  // read.
  if (open_) return stream_.OpenRead(path_) == 1 ? 0 : -1;
  SilenceScope quiet;  // a missing file is an ordinary answer at this layer
  if (stream_.OpenRead(path_) != 1) return -1;
  open_ = true;
  return 0;
}

int TextFileReader::Close() { return CloseStream(open_, stream_); }

int TextFileReader::DetectEncoding() {
  if (!open_) return encoding_;
  char mark[2];
  size_t count = 0;
  const int result = stream_.ReadBlock(mark, count, 2);
  const int wide = result == 1 ? names_Utf16Mark(std::string_view(mark, count)) : 0;
  if (wide != 0) {
    encoding_ = wide;
    swap_ = wide == ENC_UTF16_SWAPPED ? 1 : 0;
  } else {
    // The bytes just read were text, so they are given back; after a mark the position stays at
    // byte 2.
    stream_.Seek(0);
  }
  return encoding_;
}


int TextFileReader::ReadLine(std::string& line) {
  int result = StreamResult(stream_.ReadLineBuffer(line));
  if (result != 0) return result;
  return CountLine(line_count_);
}

int TextFileReader::ReadWideLine(WString& line) {
  int result = StreamResult(stream_.ReadWideLine(line, swap_));
  if (result != 0) return result;
  if (swap_ && line.HasText()) {
    char16_t* units = line.Reserve(line.Length());
    // A unit read as 0x4100 becomes 0x0041.
    for (int i = 0, n = line.Length(); i < n; ++i)
      units[i] = static_cast<char16_t>((units[i] << 8) | (units[i] >> 8));
  }
  return CountLine(line_count_);
}

int TextFileReader::ReadBlock(char* buffer, size_t size, size_t& count) {
  return StreamResult(stream_.ReadBlock(buffer, count, size));
}

// The line end has to be set before Open, which fixes it for 8-bit lines.
TextFileWriter::TextFileWriter(std::string path, int crlf) : path_(std::move(path)) { stream_.SetCrLf(crlf); }

int TextFileWriter::Open(int append, int backup) {
  if (open_) return -1;
  line_count_ = 0;
  // For an adopted file, append and backup have no effect.
  int opened = adopted_ ? stream_.AdoptForWrite(std::move(adopted_)) : stream_.OpenWrite(path_, 0, append, backup);
  if (opened != 1) return -1;
  open_ = true;
  return 0;
}

int TextFileWriter::Close() { return CloseStream(open_, stream_); }


int TextFileWriter::WriteLine(std::string_view line) {
  if (stream_.WriteLineBuffer(line) != 1) return -1;
  return CountLine(line_count_);
}

int TextFileWriter::WriteWideLine(const WString& line, int swapped) {
  if (stream_.WriteWideLine(line, swapped) != 1) return -1;
  return CountLine(line_count_);
}

int TextFileWriter::WriteBlock(const char* data, size_t length) {
  return stream_.WriteBlock(data, length) == 1 ? 0 : -1;
}
