#include "base/sys/files/kernel_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/sys/dir_index.h"
#include "base/sys/sys_time.h"

int KernelLock::Take(const std::string& native, int wait_ms) {
  if (fd_) return 1;
  const std::int64_t deadline = sys_MonotonicMs() + wait_ms;
  for (;;) {
    // Readable by all, opened for reading: flock(2) asks no more, so every
    // account that may make files beside it takes the one lock.
    // The folder's index of names is kept exact across the lock file's
    // coming and going (dir_index.h), or a later look-up there would read
    // the whole folder again.
    UniqueFd fd;
    {
      DirIndexChange arriving(native);
      fd.reset(::open(native.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    }
    if (!fd) return -1;
    struct stat locked {};
    if (::fstat(fd.get(), &locked) != 0) return -1;
    if (!S_ISREG(locked.st_mode)) {
      errno = EINVAL;
      return -1;
    }
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) {
      struct stat named {};
      if (::lstat(native.c_str(), &named) == 0 && named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
        native_ = native;
        fd_ = std::move(fd);
        return 1;
      }
      // The holder before removed it on release: the lock is the file now
      // under the name.
      continue;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) return -1;
    if (sys_MonotonicMs() >= deadline) return 0;
    sys_SleepMs(5);
  }
}

void KernelLock::Release() {
  if (!fd_) return;
  // Removed while still held, so that no one locks the file on its way out.
  {
    DirIndexChange leaving(native_);
    if (::unlink(native_.c_str()) == 0) leaving.Left();
  }
  fd_.reset();
  native_.clear();
}

int KernelLock::WaitFree(const std::string& native, int wait_ms) {
  // Not followed and never waiting on a FIFO: only a regular file is a
  // list anyone locks.
  UniqueFd fd(::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) return errno == ENOENT ? 1 : -1;
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return -1;
  if (!S_ISREG(status.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const std::int64_t deadline = sys_MonotonicMs() + wait_ms;
  for (;;) {
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) == 0) return 1;
    if (errno != EWOULDBLOCK && errno != EINTR) return 1;
    if (sys_MonotonicMs() >= deadline) return 0;
    sys_SleepMs(5);
  }
}
