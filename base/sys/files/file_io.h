// Opening, reading and writing files as streams.
//
// A SysFile owns one open stdio stream (binary mode). It is made by
// rafcc_Open, rafcc_OpenRead or rafcc_FdOpen, read with rafcc_Read or
// written with rafcc_Write, and closed by rafcc_Close, which reports a
// failing close; a SysFile that goes out of scope still open is closed
// without a report.
//
// Failures are reported at level 8 as the operation, the file name and the
// system's error text ("Open file: %s: %s"); rafcc_OpenRead and rafcc_FdOpen
// leave the message to the caller, and an exclusive create of an existing file
// answers -2 without a report (the lock files rely on that).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <utility>

#include "base/sys/sys_fd.h"

class SysFile {
 public:
  SysFile() = default;
  explicit SysFile(std::FILE* stream) : stream_(stream) {}
  SysFile(SysFile&& other) noexcept : stream_(other.release()) {}
  SysFile& operator=(SysFile&& other) noexcept {
    if (this != &other) {
      CloseQuietly();
      stream_ = other.release();
    }
    return *this;
  }
  ~SysFile() { CloseQuietly(); }
  SysFile(const SysFile&) = delete;
  SysFile& operator=(const SysFile&) = delete;

  std::FILE* get() const { return stream_; }
  explicit operator bool() const { return stream_ != nullptr; }
  std::FILE* release() { return std::exchange(stream_, nullptr); }
  // Closes the stream; 0, or -1 with errno set.
  int Close();

 private:
  void CloseQuietly() {
    if (stream_) std::fclose(stream_);
    stream_ = nullptr;
  }
  std::FILE* stream_ = nullptr;
};

// The first set flag decides: exclusive (create a new file; -2 when it
// exists), append (an existing file), write (create or truncate; with backup,
// an existing file is first kept by rafcc_KeepBackup, its own write-protected
// backup replaced), else read.
// 0 ok, -1 error (reported), -2 exists.
int rafcc_Open(SysFile& out, std::string_view name, int exclusive, int write, int append, int backup);
inline int rafcc_OpenFile(SysFile& out, std::string_view name, int exclusive, int write, int append, int backup) {
  return rafcc_Open(out, name, exclusive, write, append, backup);
}
// A stream reading `size` bytes (at least one) at `data`, which must stay
// unchanged while the stream is open; 0, or -1 with errno.
int rafcc_OpenMemory(SysFile& out, const char* data, size_t size);
// Opens for reading without reporting: the message goes into message, and
// not_found is 1 when the file does not exist. 0 or -1.
int rafcc_OpenRead(SysFile& out, std::string_view name, std::string& message, int& not_found);
// Reading a file the system owns (settings): like rafcc_OpenRead, but only a
// regular file, so that a device such as /dev/zero planted or linked under
// the name cannot be read without end ("Open file: %s: not a regular file").
int rafcc_OpenReadRegular(SysFile& out, std::string_view name, std::string& message, int& not_found);
// The system's own small files beside a store file (lock lists) are never
// opened through a symbolic link: a link planted there would make the
// program read or write a file outside the store, as root too. A link is
// reported as "Refused to follow a symbolic link: %s".
// Reading: like rafcc_OpenRead (a link gives -1 with the message there).
int rafcc_OpenReadNoLink(SysFile& out, std::string_view name, std::string& message, int& not_found);
// Reading a small file of the system's (a lock list) whole, never through a
// link, in as few calls as the kernel allows (no stream: an open, its
// fstat(2) and one read when the file holds what the fstat said). The file
// stays open in `kept`, so that the caller can tell afterwards whether a
// name still holds this very file (the kernel gives no other file its
// number while it is open); `status` is what fstat(2) said at the open.
// 0; -1 as rafcc_OpenReadNoLink (message, not_found) or a read error.
int rafcc_ReadNoLinkKept(std::string_view name, std::string& text, UniqueFd& kept, struct stat& status,
                         std::string& message, int& not_found);
// Appending, the file created exclusively when there is none (created says
// which). A write-protected file is refused. 0 or -1 (reported).
int rafcc_OpenAppendNoLink(SysFile& out, std::string_view name, bool& created);
// A stream over an open descriptor (owned from then on); 0, or -1 with the
// message in message (the descriptor is closed).
int rafcc_FdOpen(std::string_view name, int fd, const char* mode, SysFile& out, std::string& message);

// One line without its LF or CR LF; 0, -2 at the end, -1 on error (reported).
int rafcc_Read(SysFile& file, std::string& line);
// The text and CR LF; 0 or -1 (reported).
int rafcc_Write(SysFile& file, std::string_view text);
int rafcc_Close(SysFile& file);
int rafcc_Seek(SysFile& file, std::int64_t offset);

// The backup name of a file: the extension of its last component replaced by
// ".BAK", or ".BAK" appended when it has none.
std::string rafcc_BackupName(std::string_view name);
// Where the old content of `file` is kept before the file is replaced: its
// backup name, unless something else is there already (another file's
// backup, a user's file, a folder, a link), which is never written over;
// then the first free "<stem>.<n>.BAK". With `own_earlier`, the file's own
// earlier backup (marked by rafcc_MarkOwnBackup) is the answer, which the
// caller may replace, and no other backup's content is read. Otherwise a
// regular backup that holds the file's bytes (the same content kept once
// before) is the answer as it is; only backups of the file's size are read.
// Names are looked at without following links, one lstat(2) each (and one
// read of the mark with `own_earlier`).
std::string rafcc_FreeBackupName(std::string_view file, bool own_earlier = false);
// Marks `backup` as the backup of `file` (by the file's name, in an
// extended attribute of the backup), so that the next rafcc_FreeBackupName
// with `own_earlier` may replace it. 0, or -1 when the file system keeps
// no such mark: the backup is then kept as anyone's.
int rafcc_MarkOwnBackup(std::string_view file, std::string_view backup);
// What keeping a backup does with the file's own earlier backup when that
// is write-protected: the document writers replace it (its protection
// lifted), a command that keeps protection real leaves it and fails.
enum class ProtectedBackup { Replace, Refuse };
// Keeps the content of `file`, about to be replaced, as its backup: copied
// to rafcc_FreeBackupName(file, true) and marked as the file's own there,
// so that nothing but its own earlier backup is ever written over. A name
// that holds the file's bytes already serves as it is (and stays unmarked).
// 0 with the name in `backup`; -1 when the copy failed (reported by the
// copy, errno set).
int rafcc_KeepBackup(std::string_view file, std::string& backup, ProtectedBackup protected_backup);
