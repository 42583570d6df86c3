// Making a new file that appears under its name only whole, and only once.
//
// The bytes go into a file of the name's folder that no one else knows (an
// unnamed one where the file system has them, else "<name>_<pid>.<n>"),
// with its final mode; link(2) then gives it the name, which the kernel
// refuses when the name exists. A reader never finds the name empty or
// cut, a run killed on the way leaves the name as it was, and of two runs
// that make one name at once exactly one gets it. Every file the system
// makes this way (lock files and guards, owner files, new store files,
// records kept for the user) goes through sys_MakeWhole.
#pragma once

#include <string>
#include <string_view>

#include "base/sys/sys_fd.h"

// What a whole file is made with besides its bytes.
struct WholeFile {
  unsigned mode = 0600;  // its final mode
  bool sync = false;     // on the disk before it has its name
  // Locked (flock(2), exclusively) before it has its name, for as long as
  // the maker keeps it open; a file system without such locks leaves it
  // unlocked.
  bool lock = false;
  // The name is taken from whatever file has it (a record's entry of a
  // file gone since) instead of being refused.
  bool replace = false;
};

// Makes `name` (the native form; relative to the open folder `folder`, or
// to the working folder with AT_FDCWD) holding `bytes`. 0, with `kept` the
// new file open and `unnamed` set when it was unnamed until it took the
// name (else it went through the private sibling, gone again); -2 when the
// name exists (without `how.replace`); -3 when the file system refuses
// links (nothing is made); -1 with `error` set. Reports nothing.
int sys_MakeWhole(int folder, const std::string& name, std::string_view bytes, const WholeFile& how, int& error,
                  UniqueFd& kept, bool& unnamed);

// sys_MakeWhole for a name as the system spells it, synced and locked: the
// new file is locked for as long as `kept` holds it, so that another run
// that would replace the file (KernelLock's way, on the file) waits for its
// maker to be done with it. Answers as sys_MakeWhole; `kept` is the new
// file (so that the caller can later ask whether the name still shows this
// very file).
int rafcc_CreateWhole(std::string_view name, std::string_view bytes, unsigned mode, int& error, UniqueFd& kept);
