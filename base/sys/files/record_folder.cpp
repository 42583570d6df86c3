#include "base/sys/files/record_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"

namespace {

// What is under `native` when opening it as asked failed with ELOOP or
// ENOTDIR: a link, or something else where a folder or file was wanted.
std::string NotWhatWasWanted(const std::string& native, const std::string& name, const char* wanted) {
  struct stat status;
  if (::lstat(native.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) return name + " is a link";
  return name + " is not " + wanted;
}

std::string Failed(const std::string& name, int error) { return name + ": " + sys_StrError(error); }

}  // namespace

int RecordFolder::Open(std::string_view name, bool make, std::string& reason) {
  fd_.reset();
  name_ = std::string(name);
  const std::string native = sys_SpelledPath(name_);
  for (int attempt = 0;; ++attempt) {
    UniqueFd fd(::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (fd) {
      struct stat status;
      if (sys_FileStatus(fd.get(), status) != 0) {
        reason = Failed(name_, errno);
        return -1;
      }
      if (status.st_uid != ::geteuid()) {
        reason = name_ + " belongs to another account";
        return -1;
      }
      fd_ = std::move(fd);
      return 0;
    }
    const int error = errno;
    if (error == ELOOP || error == ENOTDIR) {
      reason = NotWhatWasWanted(native, name_, "a folder");
      return -1;
    }
    if (error != ENOENT || !make || attempt > 0) {
      if (error == ENOENT && !make) return -2;
      reason = Failed(name_, error);
      return -1;
    }
    // Made private at once: the entries name files of the user's, which
    // no other account needs to see. Another command of the account may
    // make it at the same moment; either one serves.
    if (::mkdir(native.c_str(), 0700) != 0 && errno != EEXIST) {
      reason = Failed(name_, errno);
      return -1;
    }
  }
}

int RecordFolder::Read(std::string_view entry_name, std::string& text, std::string& reason) const {
  const std::string entry(entry_name);
  const std::string named = name_ + "/" + entry;
  // Not blocking: a FIFO under the name is refused below instead of waited on.
  UniqueFd fd(::openat(fd_.get(), entry.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) {
    const int error = errno;
    if (error == ENOENT) return -2;
    reason = error == ELOOP ? named + " is a link" : Failed(named, error);
    return -1;
  }
  struct stat status;
  if (sys_FileStatus(fd.get(), status) != 0) {
    reason = Failed(named, errno);
    return -1;
  }
  if (!S_ISREG(status.st_mode)) {
    reason = named + " is not a regular file";
    return -1;
  }
  if (status.st_uid != ::geteuid()) {
    reason = named + " belongs to another account";
    return -1;
  }
  if (static_cast<size_t>(status.st_size) > kMaxEntry) {
    reason = named + " is too large to be an entry";
    return -1;
  }
  // One byte more than the status promised: a file grown since is seen
  // as such and refused rather than read cut.
  text.resize(static_cast<size_t>(status.st_size) + 1);
  const ssize_t got = sys_ReadFull(fd.get(), text.data(), text.size());
  if (got < 0) {
    reason = Failed(named, errno);
    return -1;
  }
  if (static_cast<size_t>(got) > static_cast<size_t>(status.st_size)) {
    reason = named + " changed while it was read";
    return -1;
  }
  text.resize(static_cast<size_t>(got));
  return 0;
}

int RecordFolder::Write(std::string_view entry_name, std::string_view text, std::string& reason) const {
  const std::string entry(entry_name);
  const std::string named = name_ + "/" + entry;
  // An unnamed file is linked under the name only once whole, so a process
  // killed at any moment leaves no cut entry and no file of its own behind.
  UniqueFd fd(::openat(fd_.get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
  if (fd) {
    if (sys_WriteFull(fd.get(), text.data(), text.size()) != 0 || ::fchmod(fd.get(), 0600) != 0) {
      reason = Failed(named, errno);
      return -1;
    }
    // Linking through /proc needs no privilege, unlike AT_EMPTY_PATH. An
    // entry under the name is of a file gone since (the caller's key is
    // unique among the files that exist): it goes, and the link is tried
    // once more.
    const std::string self = "/proc/self/fd/" + std::to_string(fd.get());
    for (int attempt = 0; attempt < 3; ++attempt) {
      if (::linkat(AT_FDCWD, self.c_str(), fd_.get(), entry.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
      if (errno != EEXIST || (::unlinkat(fd_.get(), entry.c_str(), 0) != 0 && errno != ENOENT)) break;
    }
    reason = Failed(named, errno);
    return -1;
  }
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
    reason = Failed(named, errno);
    return -1;
  }
  // Without unnamed files: a private sibling, renamed over the name.
  std::string temp;
  for (unsigned n = 0; !fd && n < 100; ++n) {
    temp = entry + "_" + std::to_string(::getpid()) + "." + std::to_string(n);
    fd.reset(::openat(fd_.get(), temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd && errno != EEXIST) break;
  }
  if (!fd) {
    reason = Failed(named, errno);
    return -1;
  }
  const bool written = sys_WriteFull(fd.get(), text.data(), text.size()) == 0 && ::fchmod(fd.get(), 0600) == 0 &&
                       ::close(fd.release()) == 0 &&
                       ::renameat(fd_.get(), temp.c_str(), fd_.get(), entry.c_str()) == 0;
  if (written) return 0;
  const int error = errno;
  ::unlinkat(fd_.get(), temp.c_str(), 0);
  reason = Failed(named, error);
  return -1;
}

int RecordFolder::Remove(std::string_view entry_name) const {
  const std::string entry(entry_name);
  if (::unlinkat(fd_.get(), entry.c_str(), 0) == 0) return 0;
  return errno == ENOENT ? -2 : -1;
}
