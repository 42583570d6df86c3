// Reading a whole database file at once.
//
// A product's cil file can hold a hundred thousand lines; reading it in one
// system call and splitting it in memory keeps a load near the cost of
// copying the file. The rules are those of every database reader: the first
// line must be an acceptable header, lines end in LF or CR LF, and a line
// longer than the 300 characters other sites' readers take is an error, not
// something to cut.
#pragma once

#include <sys/stat.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/db/cil_list_kind.h"
#include "base/sys/sys_fd.h"

// A store file as this process last read or wrote it. Two looks at a name
// give the same stamp only for the same file with the same content as far
// as the disk tells: device, inode, size and the modification and change
// times in nanoseconds. Another writer replaces a file by a rename, which
// brings another inode; the stamp keeps the file it names open, so its inode
// cannot be freed and handed to a later file while the stamp is kept.
struct StoreFileStamp {
  std::string path;
  bool present = false;  // false: the name did not exist
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  struct timespec modified {};
  struct timespec changed {};
  std::shared_ptr<const UniqueFd> held;

  // Fills the identity from the status of an open descriptor it now holds.
  void Take(UniqueFd fd, const struct stat& status);
  // True when the name shows the same file as when stamped (or is still
  // missing). A name that cannot be examined is not the same.
  bool Unchanged() const;
};

struct StoreLines {
  // The file's content, left uninitialised before the read: a large file
  // would otherwise be written twice. Shared, so that what is loaded from
  // it can keep pointing into it.
  std::shared_ptr<const char[]> bytes;
  size_t size = 0;
  std::vector<std::string_view> lines;  // into bytes, header excluded, no line ends

  // Whether the line (one of `lines`) ends in "\r\n" in the bytes.
  bool EndsInCrLf(std::string_view line) const {
    const char* after = line.data() + line.size();
    const char* end = bytes.get() + size;
    return end - after >= 2 && after[0] == '\r' && after[1] == '\n';
  }
};

// 0; -1 with `message` ("Open file: %s: %s", "Unable to read file %s",
// "Illegal format in file %s", or cil_RefusalMessage's for a file that is
// not whole, cil_BytesWhole)
// and `not_found` set when the file does not exist. Reports nothing.
// With `stamp`, the file read is stamped (a missing one as missing).
// `list` says which list the file is (cil_list_kind.h).
int store_ReadLines(const std::string& path, StoreLines& out, std::string& message,
                    bool& not_found, StoreFileStamp* stamp = nullptr, CilListKind list = CilListKind::kAny);
