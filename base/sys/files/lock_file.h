// Lock files between processes: a file whose existence says "someone is using
// the thing beside it" (the web client's cookie file, its page cache index
// and cached documents).
//
// Life of a LockFile: free -> Take (creates the file exclusively, holding
// "pid host"; an existing file is retried 22 times 100 ms apart) -> held ->
// Release or destruction (deletes the file) -> free. A lock file whose
// owner process no longer runs on this host is left by a crash: it is taken
// over at once instead of blocking its users for good. One that another host
// wrote, or that cannot be read, is respected until it goes. Anything but a
// regular file under the name (a FIFO, a device) is no lock of anyone's and
// never goes: it is refused at once, naming it ("Open file:
// <path>: not a regular file"), and never read.
//
// A file that writers replace by a rename (FileReplacement) cannot carry its
// own lock: the file locked is no longer the one under the name once the
// first writer renames. Its writers take the lock file lock_NameOfReplaced
// gives, which stays where it is through every rename.
#pragma once

#include <string>
#include <string_view>

class LockFile {
 public:
  static constexpr int kTries = 22;
  static constexpr int kPauseMs = 100;

  LockFile() = default;
  ~LockFile() { Release(); }
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  // 1 when the lock is held; 0 when the file stayed for every try or could
  // not be made (nothing is reported: the caller says what it gave up), or
  // when a file of another kind is in the way (reported).
  int Take(std::string_view path);
  // Deletes the lock file when this object holds it.
  void Release();
  bool held() const { return !path_.empty(); }
  // Why the last Take failed: 0 when the lock stayed taken for every try,
  // the errno of the failed creation, or EINVAL when a file of another kind
  // is in the way (reported).
  int failure() const { return failure_; }

 private:
  std::string path_;
  int failure_ = 0;
};

// The lock file of a file replaced by a rename: "<name>_lock" beside the
// file the name resolves to (the folders' links, the case of names that
// exist and a link at the name to a regular file followed), so that every
// spelling of one file takes the one lock.
std::string lock_NameOfReplaced(std::string_view file);

// The text a lock file of this process holds: "pid host".
std::string lock_OwnerText();
