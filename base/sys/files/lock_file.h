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

 private:
  std::string path_;
};

// The text a lock file of this process holds: "pid host".
std::string lock_OwnerText();
