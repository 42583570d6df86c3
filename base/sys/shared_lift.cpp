#include "base/sys/shared_lift.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <memory>
#include <vector>

#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_time.h"

namespace {

// As long as a lock of the store waits for its guard: a holder of the
// directory that does not move within it is gone or stuck.
constexpr std::int64_t kWaitMs = 2000;

int OpenDirectory(const std::string& directory) {
  const std::string native = sys_NativePath(directory);
  if (native.empty()) return -1;
  int fd;
  do {
    fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// flock(2) without waiting, retried until the deadline: a holder of the
// other kind holds it only for one change of the directory's mode.
bool FlockUntil(int fd, int operation, std::int64_t deadline) {
  for (;;) {
    if (::flock(fd, operation | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (sys_MonotonicMs() >= deadline) return false;
    sys_SleepMs(1);
  }
}

struct flock LiftedByte(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 1;
  return lock;
}

bool MarkLifted(int fd) {
  struct flock lock = LiftedByte(F_RDLCK);
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether another open of the directory (another process, or another lift
// of this one) marks it lifted.
bool OthersLifted(int fd) {
  // A write lock asks about every read lock but this description's own.
  struct flock lock = LiftedByte(F_WRLCK);
  if (::fcntl(fd, F_OFD_GETLK, &lock) != 0) return false;
  return lock.l_type != F_UNLCK;
}

bool Writable(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

void Close(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Makes the directory read-only when no one else is inside it: the caller
// is the last one out. Someone inside who holds the lift restores it when
// leaving; someone inside who has not decided yet sees this lift and joins
// it, so the wait ends with the one or the other.
int RestoreWhenLast(const std::string& directory, int fd, bool restore_on_timeout) {
  const std::int64_t deadline = sys_MonotonicMs() + kWaitMs;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return rafcc_ChangeProtection(directory, 1, 1);
    if (errno != EWOULDBLOCK && errno != EINTR) return rafcc_ChangeProtection(directory, 1, 1);
    if (OthersLifted(fd)) return 0;
    if (sys_MonotonicMs() >= deadline) return restore_on_timeout ? rafcc_ChangeProtection(directory, 1, 1) : 0;
    sys_SleepMs(1);
  }
}

// The lifts this process entered through rafcc_SetProtection, by name.
std::map<std::string, std::vector<std::unique_ptr<SharedLift>>>& HeldLifts() {
  static auto* held = new std::map<std::string, std::vector<std::unique_ptr<SharedLift>>>;
  return *held;
}

}  // namespace

SharedLift::SharedLift(std::string_view directory, bool always) : directory_(directory) {
  fd_ = OpenDirectory(directory_);
  if (fd_ >= 0 && !FlockUntil(fd_, LOCK_SH, sys_MonotonicMs() + kWaitMs)) Close(fd_);
  if (fd_ < 0) {
    // Without the locks this process lifts on its own.
    struct stat status {};
    const std::string native = sys_NativePath(directory_);
    if (native.empty() || ::stat(native.c_str(), &status) != 0) {
      ok_ = rafcc_ChangeProtection(directory_, 0, 1) == 0;  // says why
      return;
    }
    if (!always && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) return;
    alone_ = holds_ = true;
    ok_ = rafcc_ChangeProtection(directory_, 0, 1) == 0;
    return;
  }
  if (Writable(fd_)) {
    // Writable by its own mode, with no one's lift in it: nothing to hold.
    if (!always && !OthersLifted(fd_)) {
      Close(fd_);
      return;
    }
    holds_ = true;
    MarkLifted(fd_);
    return;
  }
  // Marked before the change of mode: whoever finds the directory writable
  // from then on finds the mark as well.
  holds_ = true;
  MarkLifted(fd_);
  ok_ = rafcc_ChangeProtection(directory_, 0, 1) == 0;
}

SharedLift::~SharedLift() { Leave(); }

int SharedLift::Leave() {
  if (!holds_) {
    Close(fd_);
    return 0;
  }
  holds_ = false;
  if (alone_) return rafcc_ChangeProtection(directory_, 1, 1);
  const int rc = RestoreWhenLast(directory_, fd_, false);
  Close(fd_);
  return rc;
}

bool sys_LiftInProgress(const std::string& directory) {
  int fd = OpenDirectory(directory);
  if (fd < 0) return false;
  const bool inside = OthersLifted(fd) || (::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK);
  Close(fd);
  return inside;
}

void SharedLift::Forget() {
  holds_ = false;
  Close(fd_);
}

int sys_LiftDirectory(const std::string& directory) {
  auto lift = std::make_unique<SharedLift>(directory, true);
  if (!lift->Ok()) return -1;
  HeldLifts()[directory].push_back(std::move(lift));
  return 0;
}

int sys_RestoreDirectory(const std::string& directory) {
  auto& held = HeldLifts();
  if (auto it = held.find(directory); it != held.end() && !it->second.empty()) {
    std::unique_ptr<SharedLift> lift = std::move(it->second.back());
    it->second.pop_back();
    if (it->second.empty()) held.erase(it);
    return lift->Leave();
  }
  // A directory made read-only without a lift of this process before (a
  // new one, or one a process that ended left lifted).
  int fd = OpenDirectory(directory);
  if (fd < 0) return rafcc_ChangeProtection(directory, 1, 1);
  const int rc = RestoreWhenLast(directory, fd, true);
  Close(fd);
  return rc;
}

void sys_DropDirectoryLift(const std::string& directory) {
  auto& held = HeldLifts();
  auto it = held.find(directory);
  if (it == held.end() || it->second.empty()) return;
  it->second.back()->Forget();
  it->second.pop_back();
  if (it->second.empty()) held.erase(it);
}
