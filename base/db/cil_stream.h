// A product-database file open for reading, line by line.
//
// Closed at construction; Open (through cil_OpenFile) makes it open, Close
// or destruction closes it. Lines come without their line end (LF, or CR
// LF). A line longer than the 300 characters every database reader takes is
// not cut into pieces: it is reported at level 8 and the read fails.
//
// A file that is read again and again (every command reads the product base
// several times) is kept in memory with the status it had when read: a later
// open that finds the same file (device, inode, size, modification and
// change times) reads the kept bytes instead of the disk. The file is still
// opened each time, which is what makes a network file system look again.
// Only a file whose times lie a clock tick in the past is kept, so a write
// in place after it shows as newer times; its descriptor stays open while
// kept, so its inode cannot pass to another file meanwhile.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>

#include "base/db/cil_list_kind.h"

// How many opens were answered from kept bytes since the last reset, and
// the reset (tests).
unsigned long long cil_KeptReads();
void cil_ResetKeptFiles();

// The bytes kept of the file when it is kept and still unchanged under its
// name (the one look at the name an open of a kept file makes), else null.
// An answer worked out from bytes a stream read may be used again while
// this gives the very same bytes back: bytes once let go never return.
// Bytes are kept as the list they were found whole as (cil_list_kind.h):
// read as another list, the file is checked again.
std::shared_ptr<const std::string> cil_KeptBytes(const std::string& name, CilListKind list);
// The same for a reader that must hold the file itself (a load whose save
// later asks whether the file is still the one read): `bytes` and `status`
// as the file was read, and a new descriptor of the kept file for the
// caller to close; -1 when the file is not kept unchanged.
int cil_KeptCopy(const std::string& name, CilListKind list, std::shared_ptr<const std::string>& bytes,
                 struct stat& status);

class CilStream {
 public:
  CilStream();
  ~CilStream();
  CilStream(CilStream&&) noexcept;
  CilStream& operator=(CilStream&&) noexcept;

  // Opens for reading without reporting: 0, or -1 with the message and the
  // not-found flag set when the file does not exist. `list` says which list
  // the file is, for Whole().
  int OpenRead(const std::string& name, std::string* message, bool* not_found,
               CilListKind list = CilListKind::kAny);
  // 0 and the line; -2 at the end; -1 on an error (reported).
  int ReadLine(std::string& line);
  // The same as a view of the line, which holds until the next read or
  // the stream's close: a list of thousands of records is read line by
  // line at every command, and a copy of each cost more than its reading.
  int ReadLine(std::string_view& line);
  // Back to the line after the header: 0 or -1.
  int Rewind();
  void Close();
  bool IsOpen() const;
  const std::string& Name() const { return name_; }
  // Whether the file read is whole (cil_BytesWhole); worked out once per
  // content, when the file is read, not at each open of a kept file.
  bool Whole() const;
  // The bytes an open stream reads from memory (see cil_KeptBytes), or null.
  std::shared_ptr<const std::string> Bytes() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string name_;
};
