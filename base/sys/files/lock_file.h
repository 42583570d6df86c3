// Lock files between processes: a file whose existence says "someone is using
// the thing beside it" (porwick's levels, the list of copies get document
// handed out, the web client's cookie file, its page cache index and cached
// documents).
//
// Life of a LockFile: free -> Take -> held -> Release or destruction (deletes
// the file while it is still this run's own) -> free. Take makes the file
// whole: its owner text "pid host" is written into a private file first,
// which is then linked to the lock's name (rafcc_CreateWithLine), so that a
// run killed at any moment leaves either no lock or one naming it. Where the
// file system refuses links the file is created exclusively and written
// after; a run killed in between leaves it empty, which the rule for a lock
// without an owner below takes over. The holder keeps the file open with
// the kernel's lock on it (flock) until it lets go, or the kernel does when
// the run ends. A file at the name is judged on each of 22 tries 100 ms
// apart:
// - it names a process of this host that no longer runs, or one that started
//   after the file was written (its id was handed out again): the crashed
//   owner's, taken over at once;
// - it holds no owner (empty, or cut before its line end) and is older than
//   kOwnerlessSeconds: a crashed owner's too; a younger one is waited for
//   until it is that old, as its owner may be writing it;
// - another host's, or one this account may not read: respected until it
//   goes, then named by held_by().
// A take-over removes the file judged and nothing else, and only with the
// kernel's lock on that file: a live holder's lock is never taken, and of
// several runs that meet one crashed owner's lock exactly one removes it,
// the others then meet the new holder's. The name is free only once the
// crashed owner's file is gone.
// Anything but a regular file under the name (a FIFO, a device) is no lock
// of anyone's and never goes: it is refused at once, naming it ("Open file:
// <path>: not a regular file"), and never read. The private file a killed
// run left beside the lock ("<lock>_<pid>.<n>", only where the file system
// has no unnamed files; known by its text, that process's owner text) is
// removed by the next Take that makes one that way or takes a crashed
// owner's lock over; so is the crashed owner's file that an earlier build's
// take-over had moved aside ("<lock>.stale.<pid>") when it was killed. Files
// of those names that are not known to be such are kept, and named
// (left_files.h).
//
// A file that writers replace by a rename (FileReplacement) cannot carry its
// own lock: the file locked is no longer the one under the name once the
// first writer renames. Its writers take the lock file lock_NameOfReplaced
// gives, which stays where it is through every rename.
#pragma once

#include <sys/types.h>

#include <string>
#include <string_view>

#include "base/sys/sys_fd.h"

class LockFile {
 public:
  static constexpr int kTries = 22;
  static constexpr int kPauseMs = 100;
  // The age by its modification time from which a lock without an owner is
  // a crashed run's: writing "pid host" takes its owner far less.
  static constexpr int kOwnerlessSeconds = 5;

  LockFile() = default;
  ~LockFile() { Release(); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // 1 when the lock is held; 0 when the file stayed for every try or could
  // not be made (nothing is reported: the caller says what it gave up), or
  // when a file of another kind is in the way (reported).
  int Take(std::string_view path);
  // Deletes the lock file when this object holds it and the name still
  // shows the file it made, with the text it wrote.
  void Release();
  bool held() const { return !path_.empty(); }
  // Why the last Take failed: 0 when the lock stayed taken for every try,
  // the errno of the failed creation, or EINVAL when a file of another kind
  // is in the way (reported).
  int failure() const { return failure_; }
  // When the last Take failed because the lock stayed taken: what holds it,
  // for the caller's message, "<file> is held by <pid> <host> (<account>),
  // <age> old; remove it when no run is active: rm <file>" (the account
  // owning the file; without owner text only the account). Else empty.
  const std::string& held_by() const { return held_by_; }

 private:
  std::string path_;
  // The lock file held, open and locked by the kernel (flock) while held,
  // and which file it is.
  UniqueFd fd_;
  dev_t device_ = 0;
  ino_t inode_ = 0;
  int failure_ = 0;
  std::string held_by_;
};

// The lock file of a file replaced by a rename: "<name>_lock" beside the
// file the name resolves to (the folders' links, the case of names that
// exist and a link at the name to a regular file followed), so that every
// spelling of one file takes the one lock.
std::string lock_NameOfReplaced(std::string_view file);

// The text a lock file of this process holds: "pid host" and CR LF.
std::string lock_OwnerText();
