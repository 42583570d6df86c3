#include "base/sys/dir_index.h"
#include "base/sys/files/lock_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "base/sys/file_tests.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/left_files.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_path.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"

namespace {

constexpr std::int64_t kNsPerSecond = 1'000'000'000;
// How far a process's start may seem to lie after the file its owner wrote:
// the clocks of a file's time and of a process's start are read apart.
constexpr std::int64_t kStartSlackNs = 2 * kNsPerSecond;

// The old way, where the file system refuses links: the file appears empty
// and is written after. 1 created, -2 exists, -1 other error (its errno in
// `error`).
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

// Makes the lock file whole under its name. 1 created, -2 exists, -1 other
// error (its errno in `error`).
int CreateLock(std::string_view path, const std::string& native, int& error) {
  const std::string owner = std::to_string(sys_ProcessId()) + " " + sys_MachineName();
  UniqueFd unnamed;
  const int made = rafcc_CreateWithLine(path, owner, error, unnamed);
  if (made == -2) return -2;
  // Made through a named private file (the file system has no unnamed
  // ones): a run killed before it removed its own left one beside the lock.
  if (made == 0 && !unnamed) sys_RemoveLeftReplacements(path);
  if (made == 0) return 1;
  // Links refused (or no way to make the private file): made as before.
  const int old_way = CreateExclusive(native, lock_OwnerText(), error);
  if (old_way == 1) sys_RemoveLeftReplacements(path);
  return old_way;
}

// The kernel's resolved name, or empty.
std::string RealPath(const std::string& native) {
  char resolved[PATH_MAX];
  return ::realpath(native.empty() ? "." : native.c_str(), resolved) != nullptr ? std::string(resolved)
                                                                                  : std::string();
}

// One look at the file in the way of a lock.
struct LockSeen {
  bool there = false;        // something is under the name
  bool not_regular = false;  // and it is no regular file (not read)
  bool read = false;         // its text could be read
  std::string text;
  struct stat status {};     // of what is there (a link not followed)
};

// A lock file is only ever a regular one: the open does not wait for a
// FIFO's writer, and a file of another kind (a FIFO, a device) is not read.
// A link is not followed. A file this account may not read is still looked
// at for its owner and age.
LockSeen Look(const std::string& native) {
  LockSeen seen;
  UniqueFd fd(::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd) {
    seen.there = ::lstat(native.c_str(), &seen.status) == 0;
    return seen;
  }
  if (::fstat(fd.get(), &seen.status) != 0) return seen;
  seen.there = true;
  if (!S_ISREG(seen.status.st_mode)) {
    seen.not_regular = true;
    return seen;
  }
  char buffer[512];
  ssize_t got = sys_ReadFull(fd.get(), buffer, sizeof buffer);
  if (got < 0) return seen;
  seen.text.assign(buffer, static_cast<size_t>(got));
  seen.read = true;
  return seen;
}

// The owner a lock's text names: "pid host" and its line end, which was
// written last; false for an empty or cut text or one that names nobody.
bool ParseOwner(std::string text, unsigned& pid, std::string& host) {
  if (!text.ends_with('\n')) return false;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  const size_t blank = text.find(' ');
  if (blank == std::string::npos || blank == 0 || blank + 1 == text.size()) return false;
  unsigned long number = 0;
  for (size_t i = 0; i < blank; ++i) {
    if (text[i] < '0' || text[i] > '9' || number > 0xFFFFFFFFul / 10) return false;
    number = number * 10 + static_cast<unsigned>(text[i] - '0');
  }
  if (number == 0 || number > 0xFFFFFFFFul) return false;
  pid = static_cast<unsigned>(number);
  host = text.substr(blank + 1);
  return true;
}

std::int64_t ModifiedNs(const struct stat& status) {
  return static_cast<std::int64_t>(status.st_mtim.tv_sec) * kNsPerSecond + status.st_mtim.tv_nsec;
}

// How long ago the file was last written (0 for a time to come).
std::int64_t AgeNs(const struct stat& status) { return std::max<std::int64_t>(0, sys_NowNs() - ModifiedNs(status)); }

enum class Verdict { kWait, kWaitOwnerless, kTakeOver, kRefuse, kLookAgain };

Verdict Judge(const LockSeen& seen) {
  if (!seen.there) return Verdict::kLookAgain;
  // Nobody's lock: something planted under its name, which would never go.
  if (seen.not_regular) return Verdict::kRefuse;
  if (!seen.read) return Verdict::kWait;
  unsigned pid = 0;
  std::string host;
  if (!ParseOwner(seen.text, pid, host))
    return AgeNs(seen.status) >= LockFile::kOwnerlessSeconds * kNsPerSecond ? Verdict::kTakeOver
                                                                             : Verdict::kWaitOwnerless;
  if (host != sys_MachineName()) return Verdict::kWait;
  if (!sys_ProcessRuns(pid)) return Verdict::kTakeOver;
  // The id runs again: the process that has it now started after the file
  // was written, so it is not the one that wrote it.
  const std::int64_t started = sys_ProcessStartNs(pid);
  return started > ModifiedNs(seen.status) + kStartSlackNs ? Verdict::kTakeOver : Verdict::kWait;
}

// Moves a crashed owner's lock file aside and deletes it. The rename is
// atomic, so of several processes taking over at once only one moves it;
// when what was moved is no longer the file judged (another process took
// it over in between and made its own), it is put back.
void TakeOver(const std::string& native, const LockSeen& judged) {
  std::string aside = native + ".stale." + std::to_string(sys_ProcessId());
  DirIndexChange taken(native), moved_aside(aside);
  if (::rename(native.c_str(), aside.c_str()) != 0) return;
  const LockSeen moved = Look(aside);
  if (!moved.there || moved.status.st_dev != judged.status.st_dev || moved.status.st_ino != judged.status.st_ino ||
      moved.text != judged.text) {
    // Where links are refused the file goes back by a rename that replaces
    // nothing.
    if (::link(aside.c_str(), native.c_str()) != 0 && errno != EEXIST)
      (void)::renameat2(AT_FDCWD, aside.c_str(), AT_FDCWD, native.c_str(), RENAME_NOREPLACE);
  }
  ::unlink(aside.c_str());
}

// A file name as one word of a shell command.
std::string ShellWord(const std::string& name) {
  constexpr std::string_view kPlainMarks = "/._-+,:@%=";
  const bool plain = !name.empty() && std::all_of(name.begin(), name.end(), [&](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || kPlainMarks.find(c) != std::string_view::npos;
  });
  if (plain) return name;
  std::string word = "'";
  for (char c : name) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return word + "'";
}

std::string AgeText(std::int64_t ns) {
  const std::int64_t seconds = ns / kNsPerSecond;
  if (seconds < 120) return std::to_string(seconds) + " s";
  if (seconds < 120 * 60) return std::to_string(seconds / 60) + " min";
  if (seconds < 48 * 3600) return std::to_string(seconds / 3600) + " h";
  return std::to_string(seconds / 86400) + " d";
}

// What holds a lock that stayed, and how its user frees it.
std::string HeldBy(const std::string& native, const LockSeen& seen) {
  const std::string file = sys_FromNative(native);
  const std::string remove = "; remove it when no run is active: rm " + ShellWord(file);
  if (!seen.there) return file + " stayed taken" + remove;
  std::string owner = sys_AccountName(static_cast<unsigned>(seen.status.st_uid));
  unsigned pid = 0;
  std::string host;
  if (seen.read && ParseOwner(seen.text, pid, host)) owner = std::to_string(pid) + " " + host + " (" + owner + ")";
  return file + " is held by " + owner + ", " + AgeText(AgeNs(seen.status)) + " old" + remove;
}

}  // namespace

std::string lock_OwnerText() { return std::to_string(sys_ProcessId()) + " " + sys_MachineName() + "\r\n"; }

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
  held_by_.clear();
  const std::string native = sys_NativePath(path);
  // A lock without an owner is waited for until it is old enough to be a
  // crashed run's, which may take longer than the tries.
  constexpr int kOwnerlessTries = kTries + kOwnerlessSeconds * 1000 / kPauseMs;
  LockSeen seen;
  for (int attempt = 0, tries = kTries; attempt < tries; ++attempt) {
    const int made = CreateLock(path, native, failure_);
    if (made == 1) {
      failure_ = 0;
      path_ = native;
      return 1;
    }
    if (made == -1) return 0;
    failure_ = 0;
    seen = Look(native);
    switch (Judge(seen)) {
      case Verdict::kTakeOver:
        TakeOver(native, seen);
        // The crashed run may have left its private file beside the lock.
        sys_RemoveLeftReplacements(path);
        continue;
      case Verdict::kRefuse:
        msg_ReportF(MSG_ERROR, "Open file: %s: %s", std::string(path), sys_OpenError(EINVAL, true));
        failure_ = EINVAL;
        return 0;
      case Verdict::kLookAgain:
        continue;
      case Verdict::kWaitOwnerless:
        tries = kOwnerlessTries;
        break;
      case Verdict::kWait:
        break;
    }
    if (attempt + 1 < tries) sys_SleepMs(kPauseMs);
  }
  held_by_ = HeldBy(native, seen);
  return 0;
}

void LockFile::Release() {
  if (path_.empty()) return;
  DirIndexChange released(path_);
  if (::unlink(path_.c_str()) == 0) released.Left();
  path_.clear();
}
