#include "base/sys/files/record_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "base/sys/file_tests.h"
#include "base/sys/files/whole_create.h"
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

int RecordFolder::Read(std::string_view entry_name, std::string& text, std::string& reason,
                       struct stat* read) const {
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
  if (read != nullptr) *read = status;
  return 0;
}

int RecordFolder::Write(std::string_view entry_name, std::string_view text, std::string& reason) const {
  // Made whole before it has the name, so a process killed at any moment
  // leaves no cut entry. An entry under the name is of a file gone since
  // (the caller's key is unique among the files that exist): the new one
  // replaces it.
  WholeFile how;
  how.replace = true;
  int error = 0;
  UniqueFd made;
  bool unnamed = false;
  const std::string entry(entry_name);
  if (sys_MakeWhole(fd_.get(), entry, text, how, error, made, unnamed) == 0) return 0;
  reason = Failed(name_ + "/" + entry, error);
  return -1;
}

int RecordFolder::Remove(std::string_view entry_name) const {
  const std::string entry(entry_name);
  if (::unlinkat(fd_.get(), entry.c_str(), 0) == 0) return 0;
  return errno == ENOENT ? -2 : -1;
}

int RecordFolder::RemoveIfSame(std::string_view entry_name, const struct stat& read) const {
  const std::string entry(entry_name);
  // The entry is first moved aside in one step, so that what is judged is
  // what is removed: a check of the name followed by its removal could take
  // away an entry another command put there in between.
  const std::string aside = entry + "_" + std::to_string(::getpid()) + ".gone";
  if (::renameat(fd_.get(), entry.c_str(), fd_.get(), aside.c_str()) != 0) return errno == ENOENT ? -2 : -1;
  struct stat status;
  if (::fstatat(fd_.get(), aside.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && status.st_dev == read.st_dev &&
      status.st_ino == read.st_ino) {
    return ::unlinkat(fd_.get(), aside.c_str(), 0) == 0 ? 0 : -1;
  }
  // Another command's entry: it goes back, unless a newer one took the
  // name meanwhile, which makes this one as old as the one judged.
  if (::renameat2(fd_.get(), aside.c_str(), fd_.get(), entry.c_str(), RENAME_NOREPLACE) != 0) {
    ::unlinkat(fd_.get(), aside.c_str(), 0);
  }
  return -2;
}

int RecordFolder::Names(std::vector<std::string>& names) const {
  names.clear();
  // The listing reads through a descriptor of its own: closing it must not
  // close the folder's.
  const int fd = sys_DupFd(fd_.get());
  if (fd < 0) return -1;
  DIR* dir = ::fdopendir(fd);
  if (dir == nullptr) {
    ::close(fd);
    return -1;
  }
  ::rewinddir(dir);
  while (const struct dirent* found = ::readdir(dir)) {
    const std::string name = found->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  ::closedir(dir);
  return 0;
}

int RecordFolder::Due(std::string_view mark_name, long seconds) const {
  const std::string mark(mark_name);
  struct stat status;
  if (::fstatat(fd_.get(), mark.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno != ENOENT) return -1;
    UniqueFd made(::openat(fd_.get(), mark.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    return made ? 1 : errno == EEXIST ? 0 : -1;
  }
  if (!S_ISREG(status.st_mode) || status.st_uid != ::geteuid()) return -1;
  struct timespec now;
  ::clock_gettime(CLOCK_REALTIME, &now);
  if (status.st_mtim.tv_sec + seconds > now.tv_sec) return 0;
  return ::utimensat(fd_.get(), mark.c_str(), nullptr, AT_SYMLINK_NOFOLLOW) == 0 ? 1 : -1;
}
