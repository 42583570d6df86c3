// Lifts the write protection of a directory for one change inside it.
//
// The store keeps its directories read-only; the system still creates and
// removes its own files there (lock lists, guard files, owner markers,
// temporary files of a replaced file). A DirectoryLift made before such a
// change makes the directory writable when it has no write bit, and its
// destructor makes it read-only again, so every exit path restores the
// protection. The lift is shared with other processes (shared_lift.h): a
// directory found writable because of another process's lift is joined,
// and only the last one out restores it. A directory writable by its own
// mode is left alone, and so is one the process may write into anyway (the
// superuser).
#pragma once

#include <memory>
#include <string>
#include <string_view>

class SharedLift;

class DirectoryLift {
 public:
  // The directory that holds the file.
  explicit DirectoryLift(std::string_view file);
  ~DirectoryLift();
  DirectoryLift(const DirectoryLift&) = delete;
  DirectoryLift& operator=(const DirectoryLift&) = delete;

  // False when the protection had to be lifted and could not be (reported).
  bool Ok() const { return ok_; }

 private:
  std::string directory_;
  std::unique_ptr<SharedLift> lift_;
  bool ok_ = true;
};

// Within a round of checks (base/sys/check_round.h) a directory found
// writable, or one this process may write into anyway, is taken as such
// for the rest of the round. A change of protection made by this process,
// and a change refused for want of the right, forget what the round knew.
void sys_ForgetDirectoryChecks();

// The directory part of a file name ("" for a name without one).
std::string sys_DirectoryOf(std::string_view file);
