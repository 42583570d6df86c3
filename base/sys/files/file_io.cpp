#include "base/sys/files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "base/text/escaped_text.h"

namespace {

constexpr mode_t kNewFileMode = 0666;  // less the umask: readable and writable

void Report(const char* operation, const std::string& name, int error, bool not_file = false) {
  msg_ReportF(MSG_ERROR, "%s: %s: %s", operation, name, sys_OpenError(error, not_file));
}

// "Open file: <name>: <reason>", the message of a failed open for reading.
// Built without printf: a lock list or marker that is not there is the
// usual answer of such an open, and its message is made every time.
std::string OpenFailed(const std::string& name, int error, bool not_file) {
  const std::string reason = sys_OpenError(error, not_file);
  const std::string_view shown(name.c_str());  // as "%s" shows it
  std::string message;
  message.reserve(11 + shown.size() + 2 + reason.size());
  message.append("Open file: ").append(shown).append(": ").append(std::string_view(reason.c_str()));
  return message;
}

// Write protection holds for every account: a file without write bits is not
// opened for writing even where the kernel would allow it (root).
bool WriteProtected(const std::string& name) {
  struct stat st;
  return sys_Stat(name, st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// Makes the backup copy of an existing, readable and writable regular file.
// A device written in place has no content to keep (the copy would refuse
// it, and the write with it).
int MakeBackup(const std::string& name) {
  std::string native = sys_NativePath(name);
  struct stat st;
  if (::stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || ::access(native.c_str(), R_OK) != 0 ||
      !sys_IsWritable(native, st))
    return 0;
  std::string backup;
  return rafcc_KeepBackup(name, backup, ProtectedBackup::Replace);
}

int MakeStream(SysFile& out, const std::string& name, int fd, const char* mode) {
  std::FILE* stream = ::fdopen(fd, mode);
  if (!stream) {
    int error = errno;
    ::close(fd);
    Report("Open file (dopen)", name, error);
    return -1;
  }
  out = SysFile(stream);
  return 0;
}

}  // namespace

int SysFile::Close() {
  if (!stream_) return 0;
  int result = std::fclose(std::exchange(stream_, nullptr));
  return result == 0 ? 0 : -1;
}

std::string rafcc_BackupName(std::string_view name) {
  // Separators and dots are characters, not code bytes of escapes.
  const std::string mask = esc_Masked(name);
  size_t slash = mask.find_last_of("\\/");
  size_t start = slash == std::string_view::npos ? 0 : slash + 1;
  size_t dot = mask.rfind('.');
  // A dot in a directory name or at the start of the last component is not
  // an extension.
  if (dot == std::string_view::npos || dot <= start) return std::string(name) + ".BAK";
  return std::string(name.substr(0, dot)) + ".BAK";
}

namespace {

// The mark a backup carries of the file it keeps: the file's name, in an
// extended attribute of the backup itself. The file's content and every
// store file stay as they are, and a copy that drops the attribute is only
// taken for someone else's.
constexpr const char* kBackupOf = "user.kivrasto.backup-of";

std::string LastComponent(const std::string& path) {
  const size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Whether the backup at `native` (a kernel path) carries the mark of the
// file whose last name component is `wanted`.
bool IsMarkedOwn(const std::string& native, const std::string& wanted) {
  char value[256];
  const ssize_t size = ::lgetxattr(native.c_str(), kBackupOf, value, sizeof value);
  return size >= 0 && std::string_view(value, static_cast<size_t>(size)) == wanted;
}

// Compares backups of a file's size with the file's bytes, the file opened
// once for all of them.
class SameBytes {
 public:
  explicit SameBytes(const std::string& file) : file_(file) {}
  // Whether the regular file at `native` (a kernel path, not followed)
  // holds the file's `size` bytes.
  bool Holds(const std::string& native, off_t size) {
    if (!opened_) {
      opened_ = true;
      file_fd_.reset(sys_Open(file_, O_RDONLY | O_NONBLOCK, 0));
      buffer_ = std::make_unique_for_overwrite<char[]>(2 * kChunk);
    }
    UniqueFd other(::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat status;
    if (!file_fd_ || !other || ::fstat(other.get(), &status) != 0 || !S_ISREG(status.st_mode) ||
        status.st_size != size || ::lseek(file_fd_.get(), 0, SEEK_SET) != 0)
      return false;
    char* const mine = buffer_.get();
    char* const theirs = mine + kChunk;
    for (off_t at = 0; at < size;) {
      const size_t want = static_cast<size_t>(std::min<off_t>(kChunk, size - at));
      if (sys_ReadFull(file_fd_.get(), mine, want) != static_cast<ssize_t>(want) ||
          sys_ReadFull(other.get(), theirs, want) != static_cast<ssize_t>(want) ||
          std::memcmp(mine, theirs, want) != 0)
        return false;
      at += static_cast<off_t>(want);
    }
    return true;
  }

 private:
  static constexpr size_t kChunk = 16384;
  const std::string& file_;
  bool opened_ = false;
  UniqueFd file_fd_;
  std::unique_ptr<char[]> buffer_;
};

}  // namespace

std::string rafcc_FreeBackupName(std::string_view given, bool own_earlier) {
  const std::string file = rafcc_TrimmedName(given);
  struct stat file_status {};
  const bool regular = sys_Stat(file, file_status) == 0 && S_ISREG(file_status.st_mode);
  const std::string first = rafcc_BackupName(file);
  const std::string stem = first.substr(0, first.size() - 4);
  const auto name_of = [&](int n) { return n == 0 ? first : stem + "." + std::to_string(n) + ".BAK"; };
  const std::string wanted = LastComponent(file);
  // Each name is asked of the kernel as spelled, which finds what is there
  // in one call; the look-up that also finds a name in another case runs
  // only where that finds nothing (the free name at the end). The names
  // differ only in the number before ".BAK", which is spelled as it is.
  std::string spelled = sys_SpelledPath(first);
  const bool derived = spelled.ends_with(".BAK");
  const size_t prefix = derived ? spelled.size() - 4 : 0;
  const auto spell = [&](int n) -> const std::string& {
    spelled.resize(prefix);
    if (n > 0) {
      char digits[16];
      spelled.push_back('.');
      spelled.append(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
    }
    spelled.append(".BAK");
    return spelled;
  };
  // Backups of the file's size, in the order of their names (with the
  // kernel's name where it is not the name as spelled), whose bytes are
  // compared with the file's only when the file's own backup is not among
  // them: a run that finds its own backup by its mark reads no other file.
  std::vector<std::pair<int, std::string>> same_size;
  std::string looked_up;
  for (int n = 0;; ++n) {
    struct stat status;
    const std::string* native = &spelled;
    int known = 0;
    if (derived) {
      spell(n);
      if (::lstat(spelled.c_str(), &status) == 0) {
        known = 1;
      } else {
        const int error = errno;
        looked_up = sys_NativePathOfMissing(name_of(n), error, known);
        native = &looked_up;
      }
    } else {
      looked_up = sys_NativePath(name_of(n), status, known);
      native = &looked_up;
    }
    const bool there = !native->empty() && known >= 0 && (known > 0 || ::lstat(native->c_str(), &status) == 0);
    if (!there) {
      SameBytes same(file);
      for (const auto& [earlier, path] : same_size) {
        if (same.Holds(path.empty() ? spell(earlier) : path, file_status.st_size)) return name_of(earlier);
      }
      return name_of(n);
    }
    if (!S_ISREG(status.st_mode) || !regular) continue;
    if (own_earlier && IsMarkedOwn(*native, wanted)) return name_of(n);
    if (status.st_size == file_status.st_size) same_size.emplace_back(n, native == &spelled ? std::string() : *native);
  }
}

int rafcc_MarkOwnBackup(std::string_view file, std::string_view backup) {
  const std::string name = LastComponent(rafcc_TrimmedName(file));
  const std::string native = sys_NativePath(rafcc_TrimmedName(backup));
  return ::lsetxattr(native.c_str(), kBackupOf, name.data(), name.size(), 0) == 0 ? 0 : -1;
}

int rafcc_KeepBackup(std::string_view given, std::string& backup, ProtectedBackup protected_backup) {
  const std::string file = rafcc_TrimmedName(given);
  backup = rafcc_FreeBackupName(file, true);
  struct stat there {};
  if (sys_Stat(backup, there, false) == 0) {
    // Only the file's own earlier backup, or one holding its bytes, is here.
    if (rafcc_CompareFiles(file, backup) == 0) return 0;
    // The copy does not write through write protection: lifted here, the
    // old backup goes first.
    if (protected_backup == ProtectedBackup::Replace && rafcc_NoWriteAccess(0, backup) &&
        (rafcc_SetProtection(backup, 0, 0) != 0 || rafcc_DeleteFile(backup, 0) != 0))
      return -1;
  }
  // What the looks above left in errno is no cause of the copy's failure.
  errno = 0;
  if (rafcc_CopyFile(file, backup) != 1) return -1;
  // Without the mark (a file system that keeps none) the backup is only
  // kept as anyone's: the next one goes beside it.
  rafcc_MarkOwnBackup(file, backup);
  return 0;
}

int rafcc_Open(SysFile& out, std::string_view given, int exclusive, int write, int append, int backup) {
  std::string name = rafcc_TrimmedName(given);
  if (exclusive) {
    int fd = sys_Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, kNewFileMode);
    if (fd < 0) return errno == EEXIST ? -2 : -1;
    return MakeStream(out, name, fd, "wb");
  }
  bool not_file = false;
  if (append) {
    int fd = WriteProtected(name) ? (errno = EACCES, -1)
                                  : sys_OpenData(name, O_WRONLY | O_APPEND, 0, DataFile::NoPipe, not_file);
    if (fd < 0) {
      Report("Open append", name, errno, not_file);
      return -1;
    }
    return MakeStream(out, name, fd, "ab");
  }
  if (write) {
    if (backup && MakeBackup(name) != 0) return -1;
    int fd = WriteProtected(name) ? (errno = EACCES, -1)
                                  : sys_OpenData(name, O_WRONLY | O_CREAT | O_TRUNC, kNewFileMode,
                                                 DataFile::NoPipe, not_file);
    if (fd < 0) {
      Report("Open create", name, errno, not_file);
      return -1;
    }
    return MakeStream(out, name, fd, "wb");
  }
  int fd = sys_OpenData(name, O_RDONLY, 0, DataFile::NoPipe, not_file);
  if (fd < 0) {
    Report("Open file", name, errno, not_file);
    return -1;
  }
  return MakeStream(out, name, fd, "rb");
}

int rafcc_OpenMemory(SysFile& out, const char* data, size_t size) {
  if (size == 0) {
    errno = EINVAL;  // not every C library takes an empty buffer
    return -1;
  }
  std::FILE* stream = ::fmemopen(const_cast<char*>(data), size, "rb");
  if (!stream) return -1;
  out = SysFile(stream);
  return 0;
}

int rafcc_OpenRead(SysFile& out, std::string_view given, std::string& message, int& not_found) {
  std::string name = rafcc_TrimmedName(given);
  not_found = 0;
  bool not_file = false;
  int fd = sys_OpenData(name, O_RDONLY, 0, DataFile::NoPipe, not_file);
  if (fd < 0) {
    int error = errno;
    not_found = error == ENOENT || error == ENOTDIR ? 1 : 0;
    message = OpenFailed(name, error, not_file);
    return -1;
  }
  std::FILE* stream = ::fdopen(fd, "rb");
  if (!stream) {
    int error = errno;
    ::close(fd);
    message = msg_Format("Open file (dopen): %s: %s", name, sys_StrError(error));
    return -1;
  }
  out = SysFile(stream);
  return 0;
}

namespace {

std::string LinkRefused(const std::string& name) {
  return msg_Format("Refused to follow a symbolic link: %s", name);
}

}  // namespace

int rafcc_OpenReadRegular(SysFile& out, std::string_view given, std::string& message, int& not_found) {
  std::string name = rafcc_TrimmedName(given);
  not_found = 0;
  bool not_file = false;
  int fd = sys_OpenData(name, O_RDONLY, 0, DataFile::Regular, not_file);
  if (fd < 0) {
    int error = errno;
    not_found = error == ENOENT || error == ENOTDIR ? 1 : 0;
    message = OpenFailed(name, error, not_file);
    return -1;
  }
  return rafcc_FdOpen(name, fd, "rb", out, message);
}

int rafcc_OpenReadNoLink(SysFile& out, std::string_view given, std::string& message, int& not_found) {
  std::string name = rafcc_TrimmedName(given);
  not_found = 0;
  bool not_file = false;
  int fd = sys_OpenData(name, O_RDONLY | O_NOFOLLOW, 0, DataFile::Regular, not_file);
  if (fd < 0) {
    int error = errno;
    not_found = error == ENOENT || error == ENOTDIR ? 1 : 0;
    message = error == ELOOP ? LinkRefused(name)
                             : OpenFailed(name, error, not_file);
    return -1;
  }
  return rafcc_FdOpen(name, fd, "rb", out, message);
}

int rafcc_ReadNoLinkKept(std::string_view given, std::string& text, UniqueFd& kept, struct stat& status,
                         std::string& message, int& not_found) {
  std::string name = rafcc_TrimmedName(given);
  text.clear();
  kept.reset();
  not_found = 0;
  bool not_file = false;
  UniqueFd fd(sys_OpenData(name, O_RDONLY | O_NOFOLLOW, 0, DataFile::Regular, not_file, &status));
  if (!fd) {
    int error = errno;
    not_found = error == ENOENT || error == ENOTDIR ? 1 : 0;
    message = error == ELOOP ? LinkRefused(name)
                             : OpenFailed(name, error, not_file);
    return -1;
  }
  // One byte more than the file held at the open: a read that comes back
  // short of it at that size found the end, and a file that grew since
  // fills it and is read on.
  const size_t expected = status.st_size > 0 ? static_cast<size_t>(status.st_size) : 0;
  size_t want = expected + 1;
  for (;;) {
    const size_t before = text.size();
    text.resize(before + want);
    ssize_t got = ::read(fd.get(), text.data() + before, want);
    if (got < 0 && errno == EINTR) {
      text.resize(before);
      continue;
    }
    if (got < 0) {
      int error = errno;
      text.clear();
      message = msg_Format("Read file: %s: %s", name, sys_StrError(error));
      return -1;
    }
    text.resize(before + static_cast<size_t>(got));
    if (got == 0 || (static_cast<size_t>(got) < want && text.size() == expected)) break;
    want = 4096;
  }
  kept = std::move(fd);
  return 0;
}

int rafcc_OpenAppendNoLink(SysFile& out, std::string_view given, bool& created) {
  std::string name = rafcc_TrimmedName(given);
  // Another process may create or remove the file between the two opens:
  // a few rounds settle it.
  bool not_file = false;
  for (int round = 0; round < 8; ++round) {
    int fd = sys_Open(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW, kNewFileMode);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) {
      if (WriteProtected(name)) {
        Report("Open append", name, EACCES);
        return -1;
      }
      fd = sys_OpenData(name, O_WRONLY | O_APPEND | O_NOFOLLOW, 0, DataFile::Regular, not_file);
      if (fd < 0 && errno == ENOENT) continue;
    }
    if (fd < 0) {
      int error = errno;
      // O_EXCL gives EEXIST for a link, dangling or not; O_NOFOLLOW then
      // gives ELOOP.
      if (error == ELOOP) {
        msg_Report(LinkRefused(name), MSG_ERROR);
      } else {
        Report(created ? "Open create" : "Open append", name, error, not_file);
      }
      return -1;
    }
    return MakeStream(out, name, fd, "ab");
  }
  Report("Open append", name, ENOENT);
  return -1;
}

int rafcc_FdOpen(std::string_view name, int fd, const char* mode, SysFile& out, std::string& message) {
  std::FILE* stream = ::fdopen(fd, mode);
  if (!stream) {
    int error = errno;
    if (fd >= 0) ::close(fd);
    message = msg_Format("Open file (dopen): %s: %s", std::string(name), sys_StrError(error));
    return -1;
  }
  out = SysFile(stream);
  return 0;
}

int rafcc_Read(SysFile& file, std::string& line) {
  line.clear();
  std::FILE* stream = file.get();
  if (!stream) {
    msg_ReportF(MSG_ERROR, "rafcc_Read: error in fgets: %s", sys_StrError(EBADF));
    return -1;
  }
  // One buffer per thread, kept between calls: getline finds the line end
  // in the stream's buffer instead of taking the bytes one by one.
  struct LineBuffer {
    char* data = nullptr;
    size_t capacity = 0;
    ~LineBuffer() { std::free(data); }
  };
  thread_local LineBuffer buffer;
  const ssize_t got = getline(&buffer.data, &buffer.capacity, stream);
  if (got < 0) {
    if (std::ferror(stream)) {
      msg_ReportF(MSG_ERROR, "rafcc_Read: error in fgets: %s", sys_StrError(errno));
      return -1;
    }
    return -2;
  }
  size_t size = static_cast<size_t>(got);
  if (size > 0 && buffer.data[size - 1] == '\n') {
    --size;
    if (size > 0 && buffer.data[size - 1] == '\r') --size;
  }
  line.assign(buffer.data, size);
  return 0;
}

int rafcc_Write(SysFile& file, std::string_view text) {
  std::FILE* stream = file.get();
  if (!stream || std::fwrite(text.data(), 1, text.size(), stream) != text.size() ||
      std::fwrite("\r\n", 1, 2, stream) != 2) {
    msg_ReportF(MSG_ERROR, "error in fputs: %s", sys_StrError(stream ? errno : EBADF));
    return -1;
  }
  return 0;
}

int rafcc_Close(SysFile& file) {
  if (file.Close() != 0) {
    msg_ReportF(MSG_ERROR, "error in fclose: %s", sys_StrError(errno));
    return -1;
  }
  return 0;
}

int rafcc_Seek(SysFile& file, std::int64_t offset) {
  if (!file.get() || ::fseeko(file.get(), static_cast<off_t>(offset), SEEK_SET) != 0) {
    msg_Report("error in fseek", MSG_ERROR);
    return -1;
  }
  return 0;
}
