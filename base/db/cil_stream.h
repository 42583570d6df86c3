// A product-database file open for reading, line by line.
//
// Closed at construction; Open (through cil_OpenFile) makes it open, Close
// or destruction closes it. Lines come without their line end (LF, or CR
// LF). A line longer than the 300 characters every database reader takes is
// not cut into pieces: it is reported at level 8 and the read fails.
#pragma once

#include <memory>
#include <string>

class CilStream {
 public:
  CilStream();
  ~CilStream();
  CilStream(CilStream&&) noexcept;
  CilStream& operator=(CilStream&&) noexcept;

  // Opens for reading without reporting: 0, or -1 with the message and the
  // not-found flag set when the file does not exist.
  int OpenRead(const std::string& name, std::string* message, bool* not_found);
  // 0 and the line; -2 at the end; -1 on an error (reported).
  int ReadLine(std::string& line);
  // Back to the line after the header: 0 or -1.
  int Rewind();
  void Close();
  bool IsOpen() const;
  const std::string& Name() const { return name_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string name_;
};
