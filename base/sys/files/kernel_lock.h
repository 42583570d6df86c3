// A lock the kernel holds for a process on a file of its own name
// (flock(2)), so that it never outlives its run: a run that ends, however,
// lets go with its descriptors, and a file a killed run left behind is
// taken by the next one at once. The file holds nothing; its name is the
// lock's.
//
// Life of a KernelLock: free -> Take (opens or creates the file and locks
// it, waiting a bounded time for another holder) -> held -> Release or
// destruction (removes the file, then lets go) -> free. A holder that finds
// the file it locked gone from its name or replaced (another holder removed
// it on release) takes the lock again on the file now there, so that two
// runs never hold the lock on two files of one name.
#pragma once

#include <string>

#include "base/sys/sys_fd.h"

class KernelLock {
 public:
  KernelLock() = default;
  ~KernelLock() { Release(); }
  KernelLock(const KernelLock&) = delete;
  KernelLock& operator=(const KernelLock&) = delete;

  // `native`: the lock file's name as the kernel takes it (sys_NativePath,
  // sys_SpelledPath). 1 held; 0 when another holder kept it for `wait_ms`;
  // -1 with errno
  // (the file cannot be made or locked, or a file of another kind is at
  // the name). Reports nothing.
  int Take(const std::string& native, int wait_ms);
  // Removes the file (where this account may) and lets go.
  void Release();
  bool held() const { return static_cast<bool>(fd_); }

  // Waits (at most `wait_ms`) until no one holds the lock of the regular
  // file at `native` (a file rafcc_CreateWhole made, while its maker keeps
  // it), and lets go at once: its maker is done with it. 1 when it was
  // free or its holder let go, also when there is no file or the file
  // system has no such locks; 0 when the holder kept it; -1 with errno for a
  // file of another kind at the name.
  static int WaitFree(const std::string& native, int wait_ms);

 private:
  std::string native_;
  UniqueFd fd_;
};
