#include "base/sys/dir_index.h"
#include "base/sys/files/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>

#include "base/sys/file_tests.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_path.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"

namespace {

// 1 created, -2 exists, -1 other error (its errno in `error`).
int CreateExclusive(const std::string& native, const std::string& text, int& error) {
  DirIndexChange arriving(native);
  UniqueFd fd(::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) {
    error = errno;
    return error == EEXIST ? -2 : -1;
  }
  arriving.Arrived();
  if (sys_WriteFull(fd.get(), text.data(), text.size()) != 0) {
    error = errno;
    fd.reset();
    ::unlink(native.c_str());
    return -1;
  }
  return 1;
}

// The kernel's resolved name, or empty.
std::string RealPath(const std::string& native) {
  char resolved[PATH_MAX];
  return ::realpath(native.empty() ? "." : native.c_str(), resolved) != nullptr ? std::string(resolved)
                                                                                  : std::string();
}

// The first bytes of a small file; false when it cannot be read. A lock file
// is only ever a regular one: the open does not wait for a FIFO's writer, and
// a file of another kind (a FIFO, a device) sets not_regular and is not
// read. A link is not followed.
bool ReadSmall(const std::string& native, std::string& text, bool* not_regular = nullptr) {
  UniqueFd fd(::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat status;
  if (!fd) return false;
  if (::fstat(fd.get(), &status) != 0) return false;
  if (!S_ISREG(status.st_mode)) {
    if (not_regular != nullptr) *not_regular = true;
    return false;
  }
  char buffer[512];
  ssize_t got = sys_ReadFull(fd.get(), buffer, sizeof buffer);
  if (got < 0) return false;
  text.assign(buffer, static_cast<size_t>(got));
  return true;
}

// 1 when the text names a process of this host that no longer runs.
bool OwnerGone(const std::string& text) {
  size_t blank = text.find(' ');
  if (blank == std::string::npos || blank == 0) return false;
  char* end = nullptr;
  long pid = std::strtol(text.c_str(), &end, 10);
  if (end != text.c_str() + blank || pid <= 0) return false;
  std::string host = text.substr(blank + 1);
  while (!host.empty() && (host.back() == '\n' || host.back() == '\r')) host.pop_back();
  return host == sys_MachineName() && !sys_ProcessRuns(static_cast<unsigned>(pid));
}

// Moves a crashed owner's lock file aside and deletes it. The rename is
// atomic, so of several processes taking over at once only one moves it;
// when what was moved is no longer the crashed owner's file (another
// process took it over in between), it is put back.
void TakeOver(const std::string& native, const std::string& seen) {
  std::string aside = native + ".stale." + std::to_string(sys_ProcessId());
  DirIndexChange taken(native), moved_aside(aside);
  if (::rename(native.c_str(), aside.c_str()) != 0) return;
  std::string moved;
  if (ReadSmall(aside, moved) && moved != seen) (void)::link(aside.c_str(), native.c_str());
  ::unlink(aside.c_str());
}

}  // namespace

std::string lock_OwnerText() { return std::to_string(sys_ProcessId()) + " " + sys_MachineName() + "\n"; }

std::string lock_NameOfReplaced(std::string_view file) {
  const std::string native = sys_NativePath(file);
  struct stat status;
  std::string real;
  // A link at the name to a regular file: the rename replaces the file it
  // names, in that file's folder.
  if (::stat(native.c_str(), &status) == 0 && S_ISREG(status.st_mode)) real = RealPath(native);
  if (real.empty()) {
    const size_t slash = native.rfind('/');
    const std::string folder = RealPath(slash == std::string::npos ? "." : native.substr(0, slash + 1));
    if (!folder.empty())
      real = folder + (folder.ends_with('/') ? "" : "/") + native.substr(slash == std::string::npos ? 0 : slash + 1);
  }
  return sys_FromNative((real.empty() ? native : real) + "_lock");
}

int LockFile::Take(std::string_view path) {
  Release();
  failure_ = 0;
  std::string native = sys_NativePath(path);
  std::string owner = lock_OwnerText();
  for (int attempt = 0; attempt < kTries; ++attempt) {
    int made = CreateExclusive(native, owner, failure_);
    if (made == 1) {
      failure_ = 0;
      path_ = native;
      return 1;
    }
    if (made == -1) return 0;
    failure_ = 0;
    std::string seen;
    bool not_regular = false;
    if (ReadSmall(native, seen, &not_regular) && OwnerGone(seen)) {
      TakeOver(native, seen);
      continue;
    }
    // Nobody's lock: something planted under its name, which would never go.
    if (not_regular) {
      msg_ReportF(MSG_ERROR, "Open file: %s: %s", std::string(path).c_str(), sys_OpenError(EINVAL, true).c_str());
      failure_ = EINVAL;
      return 0;
    }
    if (attempt + 1 < kTries) sys_SleepMs(kPauseMs);
  }
  return 0;
}

void LockFile::Release() {
  if (path_.empty()) return;
  DirIndexChange released(path_);
  if (::unlink(path_.c_str()) == 0) released.Left();
  path_.clear();
}
