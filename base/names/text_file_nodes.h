// The reference-counted file streams under the document nodes.
//
// `TextFileReader` reads a document's local file as 8-bit or UTF-16 lines
// (it detects a byte-order mark) and `TextFileWriter` writes one. Both count
// the lines they move and ask the progress monitor every 500 lines; a monitor
// that says stop makes that line's operation answer -1 after the line was
// moved. Results: 0 done, -2 end of file, -1 error.
#pragma once

#include <string>

#include "base/names/stream_node.h"
#include "base/names/text_file_stream.h"
#include "base/sys/encodings.h"

class TextFileReader : public InStream {
 public:
  // Encoding 0 means 8-bit text (4); 5 reads UTF-16 in the other byte order
  // also without a byte-order mark. The path is in the system's 8-bit form
  // (its escapes may hold zero bytes).
  TextFileReader(std::string path, int encoding);

  // Opening is silent: a missing file answers -1 without a report.
  int Open() override;
  int Close() override;
  // Reads a byte-order mark: FF FE gives 1, FE FF gives 5; otherwise the
  // file is read from its first byte. Answers the encoding.
  int DetectEncoding() override;
  int ReadLine(std::string& line) override;
  // In the machine's byte order also for a file in the other one.
  int ReadWideLine(WString& line) override;
  int ReadBlock(char* buffer, size_t size, size_t& count) override;

  // Opens only a regular file (see TextFileStream::ReadRegularOnly).
  void RegularOnly() { stream_.ReadRegularOnly(); }
  int CrLf() const { return stream_.CrLf(); }
  int encoding() const { return encoding_; }
  int swapped() const { return swap_; }
  int line_count() const { return line_count_; }

 private:
  std::string path_;
  TextFileStream stream_;
  int encoding_;
  int swap_ = 0;
  bool open_ = false;
  int line_count_ = 0;
};

class TextFileWriter : public OutStream {
 public:
  TextFileWriter(std::string path, int crlf);
  // The first open writes to this file instead of opening the path; later
  // opens open the path.
  void AdoptFile(SysFile file) { adopted_ = std::move(file); }

  int Open(int append, int backup) override;
  int Close() override;
  int WriteLine(std::string_view line) override;
  int WriteWideLine(const WString& line) override { return WriteWideLine(line, 0); }
  // With `swapped` the units go out in the other byte order.
  int WriteWideLine(const WString& line, int swapped);
  int WriteBlock(const char* data, size_t length) override;

  int line_count() const { return line_count_; }

 private:
  SysFile adopted_;
  std::string path_;
  TextFileStream stream_;
  bool open_ = false;
  int line_count_ = 0;
};
