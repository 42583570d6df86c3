// Reading and writing text files line by line and in blocks.
//
// Lines are held as WString (8-bit files in the escaped 8-bit form, or
// UTF-16 files) or as 8-bit text. The stream remembers whether the lines it
// read ended in CR LF and writes the same kind, so that a file read and
// written back keeps its line ends: a new stream, and one that has read a CR
// LF line, writes CR LF; one that has read only LF lines writes LF.
//
// Life: closed -> OpenRead or OpenWrite -> open -> Close -> closed; a stream
// may be opened again. Results: 1 success; 0 error or not open; -1 end of
// file (and not open) for the reading operations. Open and close failures
// are reported by the file layer at level 8; read and write errors are not.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/sys/files/file_io.h"
#include "base/text/wstring.h"

class TextFileStream {
 public:
  TextFileStream() = default;
  virtual ~TextFileStream() = default;
  TextFileStream(const TextFileStream&) = delete;
  TextFileStream& operator=(const TextFileStream&) = delete;

  // An open stream is rewound to its start.
  virtual int OpenRead(const WString& name);
  // The same for a name in the system's 8-bit form, whose escapes (a
  // character outside Latin-1) may hold any byte, a zero byte too.
  int OpenRead(std::string_view name);
  // Later opens for reading take only a regular file: a device or FIFO
  // under the name (a settings file linked to /dev/zero) is not opened.
  void ReadRegularOnly() { regular_only_ = true; }
  // 0 when a file is open already.
  virtual int OpenWrite(const WString& name, int exclusive, int append, int backup);
  int OpenWrite(std::string_view name, int exclusive, int append, int backup);
  // Writes to a file opened elsewhere (a temporary file created
  // exclusively); 0 when a file is open already.
  int AdoptForWrite(SysFile file);
  virtual int Close();
  virtual int ReadLine(WString& line);
  virtual int ReadBlock(char* buffer, size_t& count, size_t size);
  virtual int WriteLine(const WString& line);
  virtual int WriteBlock(const char* data, size_t length);
  // With `swapped` the line ends are looked for in the other byte order; the
  // units themselves stay in file order.
  virtual int ReadWideLine(WString& line, int swapped);
  // The units and the line end in the machine's byte order, or swapped.
  virtual int WriteWideLine(const WString& line, int swapped = 0);
  virtual int ReadLineBuffer(std::string& line);
  virtual int WriteLineBuffer(std::string_view line);

  int Seek(long long position);
  static int Exists(const WString& name);
  // 0, or -1 with the file layer's message.
  static int Delete(const WString& name);

  bool IsOpen() const { return static_cast<bool>(file_); }
  int CrLf() const { return crlf_; }
  void SetCrLf(int crlf) { crlf_ = crlf; }

 private:
  int ReadRawLine(std::string& line);
  // Units up to and including the terminator unit, refilling the buffer;
  // false when nothing was left.
  bool FillWideBuffer(std::u16string& out, char16_t terminator);

  // Reading goes through one buffer of our own, so that lines are found
  // with one scan and block reads continue exactly after the last line.
  size_t ReadBytes(char* out, size_t size);
  bool FillReadBuffer();
  void DropReadBuffer() { read_pos_ = read_len_ = 0; }
  void SetBuffering();
  // Writing goes through one buffer of our own too: a line is one append.
  // StartWriting readies it on a file just opened or adopted for writing.
  void StartWriting();
  bool WriteBytes(const char* data, size_t length);
  bool Flush();

  SysFile file_;
  bool regular_only_ = false;
  // Made at the first read and left uninitialised: filling it with zeros
  // would touch all its pages for a file of a few lines.
  std::unique_ptr<char[]> read_buffer_;
  size_t read_pos_ = 0;
  size_t read_len_ = 0;
  bool read_error_ = false;
  std::string write_buffer_;
  bool write_error_ = false;
  int crlf_ = 1;
  std::string terminator_;
  std::vector<char16_t> wide_buffer_;
  size_t wide_count_ = 0;
  size_t wide_position_ = 0;
  bool wide_error_ = false;
  std::string scratch_;
  std::u16string wide_scratch_;
};
