#include "engine/store/store_read.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "base/db/cil_files.h"
#include "base/db/cil_list_check.h"
#include "base/db/cil_record.h"
#include "base/db/cil_stream.h"
#include "base/sys/file_tests.h"
#include "base/sys/files/held_file.h"
#include "base/sys/open_record.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"

namespace {

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

}  // namespace

void StoreFileStamp::Take(UniqueFd fd, const struct stat& status) {
  present = true;
  device = status.st_dev;
  inode = status.st_ino;
  size = status.st_size;
  modified = status.st_mtim;
  changed = status.st_ctim;
  held = std::make_shared<const UniqueFd>(std::move(fd));
}

bool StoreFileStamp::Unchanged() const {
  // Opened, not only looked up by name, unless the file system answers a
  // look-up itself: on a network file system an open asks the server again,
  // where a look-up may answer from what the client remembers of the name.
  // Within one command that holds the product, an open this command made
  // already answers for the file (open_record.h).
  const std::string name = rafcc_TrimmedName(path);
  struct stat status {};
  UniqueFd fd;
  // While this process still holds the file read, one stat(2) of the name
  // tells as much as an open on a file system of this machine
  // (held_file.h); elsewhere, or when it differs, the open decides.
  const bool held = present && this->held && *this->held;
  struct stat known {};
  if (held) {
    known.st_mode = S_IFREG;
    known.st_dev = device;
    known.st_ino = inode;
    known.st_size = size;
    known.st_mtim = modified;
    known.st_ctim = changed;
  }
  bool answered = sys_OpenRecordFind(name, status);
  if (!answered && held && sys_HeldFileUnchanged(name, this->held->get(), known, status) == 1) {
    sys_OpenRecordKeep(name, status, true);
    answered = true;
  }
  if (!answered) {
    fd.reset(sys_Open(name, O_RDONLY, 0));
    if (!fd) {
      return !present && (errno == ENOENT || errno == ENOTDIR);
    }
    if (sys_FileStatus(fd.get(), status) != 0) return false;
    sys_OpenRecordKeep(name, status);
  }
  return present && S_ISREG(status.st_mode) &&
         status.st_dev == device && status.st_ino == inode && status.st_size == size && SameTime(status.st_mtim, modified) &&
         SameTime(status.st_ctim, changed);
}

namespace {

// Opens and reads the whole file into `out.bytes`; `used` bytes of them.
int ReadWhole(const std::string& name, UniqueFd& fd, struct stat& st, StoreLines& out, size_t& used,
              std::string& message, bool& not_found) {
  // Only a regular file: a device planted or linked under a store file's
  // name would be read without end, and a FIFO would block the open.
  bool not_file = false;
  fd.reset(sys_OpenData(name, O_RDONLY, 0, DataFile::Regular, not_file, &st));
  if (!fd) {
    const int error = errno;
    not_found = !not_file && (error == ENOENT || error == ENOTDIR);
    message = msg_Format("Open file: %s: %s", name, sys_OpenError(error, not_file));
    return -1;
  }
  // Read until the end, growing as needed: the size is only a first guess
  // (another writer renames, never rewrites in place, but be safe). The
  // status comes before the read, so that a write during it changes the
  // times after the stamp and the stamp no longer matches.
  sys_OpenRecordKeep(name, st);
  size_t capacity = st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 4096;
  std::shared_ptr<char[]> bytes(new char[capacity]);
  for (;;) {
    const ssize_t got = sys_ReadFull(fd.get(), bytes.get() + used, capacity - used);
    if (got < 0) {
      message = msg_Format("Read file: %s: %s", name, sys_StrError(errno));
      return -1;
    }
    used += static_cast<size_t>(got);
    if (used < capacity) break;
    std::shared_ptr<char[]> larger(new char[capacity * 2]);
    std::copy(bytes.get(), bytes.get() + used, larger.get());
    bytes = std::move(larger);
    capacity *= 2;
  }
  out.bytes = std::move(bytes);
  return 0;
}

}  // namespace

int store_ReadLines(const std::string& path, StoreLines& out, std::string& message,
                    bool& not_found, StoreFileStamp* stamp, CilListKind list) {
  if (stamp) {
    *stamp = StoreFileStamp();
    stamp->path = path;
  }
  not_found = false;
  out.bytes.reset();
  out.size = 0;
  out.lines.clear();
  const std::string name = rafcc_TrimmedName(path);
  struct stat st {};
  UniqueFd fd;
  size_t used = 0;
  // A file that the look-up of the product or identity read a moment ago
  // and still holds unchanged under its name (cil_stream.h) is not read
  // again: a command reads each of its product's files once.
  std::shared_ptr<const std::string> kept;
  if (const int copy = cil_KeptCopy(name, list, kept, st); copy >= 0) {
    fd.reset(copy);
    used = kept->size();
    out.bytes = std::shared_ptr<const char[]>(kept, kept->data());
  } else if (ReadWhole(name, fd, st, out, used, message, not_found) != 0) {
    if (stamp && not_found) stamp->present = false;
    return -1;
  }
  out.size = used;
  // Lines are about 30 bytes; one reservation spares the vector's regrowth.
  out.lines.reserve(used / 24 + 1);

  std::string_view rest(out.bytes.get(), used);
  bool header = true;
  // Kept bytes were found whole, record by record, when they were read.
  // Else the first line the check refuses (a line longer than a reader
  // takes among them) is damage, unless a fault before it is met first.
  const char* refused = nullptr;
  if (const std::size_t header_end = rest.find('\n'); !kept && header_end != std::string_view::npos) {
    if (const std::size_t at = cil_FirstRefusedLine(rest.substr(header_end + 1), list); at != std::string_view::npos)
      refused = rest.data() + header_end + 1 + at;
  }
  while (!rest.empty()) {
    const size_t end = rest.find('\n');
    std::string_view line = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    line = cil_LineWithoutCr(line);
    if (header) {
      if (!cil_CheckHeader(line)) {
        message = "Illegal format in file " + path;
        return -1;
      }
      header = false;
      continue;
    }
    if (line.data() == refused) {
      message = cil_RefusalMessage(path, std::string_view(out.bytes.get(), used), list);
      return -1;
    }
    out.lines.push_back(line);
  }
  if (header) {
    message = "Unable to read file " + path;
    return -1;
  }
  // A file cut at a line's end reads as a shorter list, and the command
  // would write that list back: the last line must end as written.
  if (out.bytes[used - 1] != '\n') {
    message = cil_RefusalMessage(path, std::string_view(out.bytes.get(), used), list);
    return -1;
  }
  if (stamp) stamp->Take(std::move(fd), st);
  return 0;
}
