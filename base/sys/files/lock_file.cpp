#include "base/sys/dir_index.h"
#include "base/sys/files/lock_file.h"

#include <fcntl.h>
#include <sys/file.h>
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

// The private files of a lock ("<lock>_<pid>.<n>", where the file system
// has no unnamed files) that dead runs left: known by their text, the
// owner text of the process the name gives.
std::string OwnerTextOf(unsigned pid) { return std::to_string(pid) + " " + sys_MachineName() + "\r\n"; }

void RemoveLeftPrivateFiles(std::string_view path) { sys_RemoveLeftReplacements(path, OwnerTextOf); }

// The holder keeps its lock file open and locked (flock) for as long as it
// holds it: a run that would take the lock over asks the kernel for the
// same lock first, so it never removes the file of a run that lives, and
// of several takers only one is at work on a file. The kernel lets go when
// the holder ends, however. A file system without such locks leaves the
// file unlocked.
void LockHeld(int fd) { (void)::flock(fd, LOCK_EX | LOCK_NB); }

// The old way, where the file system refuses links: the file appears empty
// and is written after. 1 created, -2 exists, -1 other error (its errno in
// `error`).
int CreateExclusive(const std::string& native, const std::string& text, int& error, UniqueFd& held) {
  DirIndexChange arriving(native);
  UniqueFd fd(::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) {
    error = errno;
    return error == EEXIST ? -2 : -1;
  }
  arriving.Arrived();
  LockHeld(fd.get());
  if (sys_WriteFull(fd.get(), text.data(), text.size()) != 0) {
    error = errno;
    fd.reset();
    ::unlink(native.c_str());
    return -1;
  }
  held = std::move(fd);
  return 1;
}

// Makes the lock file whole under its name, open in `held`. 1 created, -2
// exists, -1 other error (its errno in `error`).
int CreateLock(std::string_view path, const std::string& native, int& error, UniqueFd& held) {
  const std::string owner = std::to_string(sys_ProcessId()) + " " + sys_MachineName();
  UniqueFd unnamed;
  const int made = rafcc_CreateWithLine(path, owner, error, unnamed);
  if (made == -2) return -2;
  if (made == 0) {
    // Made through a named private file (the file system has no unnamed
    // ones): a run killed before it removed its own left one beside the
    // lock. The lock is this run's own: no one takes a live run's over.
    if (unnamed) {
      held = std::move(unnamed);
    } else {
      held.reset(::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
      RemoveLeftPrivateFiles(path);
    }
    if (held) LockHeld(held.get());
    return 1;
  }
  // Links refused (or no way to make the private file): made as before.
  const int old_way = CreateExclusive(native, lock_OwnerText(), error, held);
  if (old_way == 1) RemoveLeftPrivateFiles(path);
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
  UniqueFd fd;               // the regular file looked at, open
};

// What the open file is and holds.
void LookAt(int fd, LockSeen& seen) {
  if (::fstat(fd, &seen.status) != 0) return;
  seen.there = true;
  if (!S_ISREG(seen.status.st_mode)) {
    seen.not_regular = true;
    return;
  }
  char buffer[512];
  ssize_t got = sys_ReadFull(fd, buffer, sizeof buffer);
  if (got < 0) return;
  seen.text.assign(buffer, static_cast<size_t>(got));
  seen.read = true;
}

// A lock file is only ever a regular one: the open does not wait for a
// FIFO's writer, and a file of another kind (a FIFO, a device) is not read.
// A link is not followed. A file this account may not read is still looked
// at for its owner and age.
LockSeen Look(const std::string& native) {
  LockSeen seen;
  seen.fd.reset(::open(native.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!seen.fd) {
    seen.there = ::lstat(native.c_str(), &seen.status) == 0;
    return seen;
  }
  LookAt(seen.fd.get(), seen);
  return seen;
}

bool SameFile(const struct stat& one, const struct stat& other) {
  return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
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

enum class TakeOverResult { kTaken, kBusy, kChanged };

// Removes a crashed owner's lock file: only the file judged, and only by
// the one run that has the kernel's lock on it. A holder that lives keeps
// that lock (LockHeld), and so does another taker at work, so the name is
// never freed while a run may hold it. Under the kernel's lock the name is
// looked at once more: the judged file, with the text judged, is what
// goes; by then another taker may have removed it and another run made its
// own lock there.
TakeOverResult TakeOver(const std::string& native, const LockSeen& judged) {
  if (!judged.fd) return TakeOverResult::kChanged;
  if (::flock(judged.fd.get(), LOCK_EX | LOCK_NB) != 0 && (errno == EWOULDBLOCK || errno == EINTR))
    return TakeOverResult::kBusy;
  const LockSeen now = Look(native);
  if (!now.there || !SameFile(now.status, judged.status) || !now.read || now.text != judged.text)
    return TakeOverResult::kChanged;
  DirIndexChange taken(native);
  if (::unlink(native.c_str()) == 0) taken.Left();
  return TakeOverResult::kTaken;
}

// What a take-over of an earlier build left when it was killed between
// moving a crashed owner's lock aside ("<lock>.stale.<pid>") and removing
// it: a file holding the owner text of a process that no longer runs. One
// without an owner cannot be told from a user's file and is kept, named.
void RemoveLeftAsides(const std::string& native) {
  const size_t slash = native.rfind('/');
  const std::string directory = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  const std::string prefix = native.substr(slash == std::string::npos ? 0 : slash + 1) + ".stale.";
  const auto pid_of = [](std::string_view tail) -> unsigned {
    if (tail.empty() || tail.size() > 10 || tail.find_first_not_of("0123456789") != std::string_view::npos) return 0;
    const unsigned long long pid = std::stoull(std::string(tail));
    return pid > 0xFFFFFFFFull ? 0 : static_cast<unsigned>(pid);
  };
  sys_RemoveLeftFiles(directory, prefix, pid_of, [](int fd, unsigned, const std::string&) {
    LockSeen aside;
    LookAt(fd, aside);
    unsigned owner = 0;
    std::string host;
    return aside.read && ParseOwner(aside.text, owner, host) && Judge(aside) == Verdict::kTakeOver;
  });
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
    UniqueFd held;
    const int made = CreateLock(path, native, failure_, held);
    if (made == 1) {
      failure_ = 0;
      path_ = native;
      fd_ = std::move(held);
      struct stat status {};
      if (fd_ ? ::fstat(fd_.get(), &status) == 0 : ::lstat(native.c_str(), &status) == 0) {
        device_ = status.st_dev;
        inode_ = status.st_ino;
      }
      return 1;
    }
    if (made == -1) return 0;
    failure_ = 0;
    seen = Look(native);
    switch (Judge(seen)) {
      case Verdict::kTakeOver: {
        const TakeOverResult taken = TakeOver(native, seen);
        // Its holder lives after all, or another run is taking it over.
        if (taken == TakeOverResult::kBusy) break;
        if (taken == TakeOverResult::kTaken) {
          // The crashed run may have left its private file beside the
          // lock, an earlier build's take-over the file it moved aside.
          RemoveLeftPrivateFiles(path);
          RemoveLeftAsides(native);
        }
        continue;
      }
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
  // Removed only while the name shows this lock's own file, with the text
  // it was made with: one that another run put there after this one's was
  // taken from it (by hand, or by an earlier build's take-over) is that
  // run's. The kernel's lock on the file, still held, keeps every taker of
  // this build away meanwhile.
  const LockSeen there = Look(path_);
  if (there.read && there.status.st_dev == device_ && there.status.st_ino == inode_ && there.text == lock_OwnerText()) {
    DirIndexChange released(path_);
    if (::unlink(path_.c_str()) == 0) released.Left();
  }
  fd_.reset();
  device_ = 0;
  inode_ = 0;
  path_.clear();
}
