// One lift of a directory's write protection, shared by every process that
// works in the directory while it is lifted.
//
// The store keeps some directories read-only and lifts them for a change.
// Two processes of one account that change files in such a directory at
// once must not undo each other: the second one finds the directory
// writable (the first lifted it), and the first one's restore would take
// the right away in the middle of the second one's change. So a lift is
// shared: whoever finds the directory read-only lifts it, whoever finds it
// lifted joins, and only the last one to leave makes it read-only again.
//
// Life of a SharedLift: made (Enter) before the change -> holding, or not
// needed (a directory writable without anyone's lift) -> Leave, at the
// latest at destruction. Holding means two kernel locks on the directory,
// which go with the process however it ends:
// - a shared flock(2) for the time inside: a process that leaves takes it
//   exclusively, without waiting, to learn whether it is the last one, and
//   makes the directory read-only while it has it so;
// - a read lock on the directory's first byte (an open file description
//   lock) for "this directory is lifted": a process that finds the
//   directory writable asks for it, and joins only when someone holds it,
//   so that a directory writable by its own mode is never made read-only.
// A process that cannot take the locks (a file system without them) lifts
// and restores on its own, as a single process would.
//
// Lifts made by rafcc_SetProtection (a directory made writable, later
// read-only again by a second call) go through sys_LiftDirectory and
// sys_RestoreDirectory, which keep the held lifts of the process by name.
#pragma once

#include <string>
#include <string_view>

class SharedLift {
 public:
  // `always`: hold the lift, and make the directory read-only when the last
  // one leaves, also when it is found writable with no one lifting it (the
  // caller knows it for a protected one). Without it, such a directory is
  // left as it is.
  SharedLift(std::string_view directory, bool always);
  ~SharedLift();
  SharedLift(const SharedLift&) = delete;
  SharedLift& operator=(const SharedLift&) = delete;

  // False when the directory had to be lifted and could not be (reported).
  bool Ok() const { return ok_; }
  // Whether this lift takes part in the directory's lift (and so restores
  // it when it leaves last).
  bool Holds() const { return holds_; }
  // Leaves the lift: 0, or -1 when a restore that fell to this process
  // failed (reported).
  int Leave();
  // Lets go of the lift without restoring anything: the directory went.
  void Forget();

 private:
  std::string directory_;
  int fd_ = -1;
  bool holds_ = false;
  bool alone_ = false;  // lifted without the locks
  bool ok_ = true;
};

// The lift of rafcc_SetProtection (mode 0 of a directory): enters a shared
// lift that holds even a writable directory. 0 or -1 (reported).
int sys_LiftDirectory(const std::string& directory);
// Mode 1 of a directory: leaves the last lift this process entered under
// that name; without one, makes the directory read-only unless someone's
// lift is in it (that one restores it when it leaves). 0 or -1 (reported).
int sys_RestoreDirectory(const std::string& directory);
// Whether another process (or another lift of this one) is inside the
// directory's shared lift: a directory found writable is then not one that
// a process which ended left lifted.
bool sys_LiftInProgress(const std::string& directory);
// Forgets a lift entered under the name whose directory went (removed
// while lifted): nothing is restored.
void sys_DropDirectoryLift(const std::string& directory);
