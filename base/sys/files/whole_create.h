// Making a new file that appears under its name only whole, and only once.
//
// The bytes go into a file of the name's folder that no one else knows (an
// unnamed one where the file system has them, else "<name>_<pid>.<n>"),
// with its final mode, synced; link(2) then gives it the name, which the
// kernel refuses when the name exists. A reader never finds the name empty
// or cut, a run killed on the way leaves the name as it was, and of two
// runs that make one name at once exactly one gets it.
#pragma once

#include <string_view>

#include "base/sys/sys_fd.h"

// The new file is locked (flock(2), exclusively) before it has its name,
// for as long as `kept` holds it: another run that would replace the file
// (KernelLock's way, on the file) waits for its maker to be done with it.
//
// 0, with `kept` the new file open (so that the caller can later ask
// whether the name still shows this very file); -2 when the name exists;
// -3 when the file system refuses links (nothing is made); -1 with `error`
// set. Reports nothing.
int rafcc_CreateWhole(std::string_view name, std::string_view bytes, unsigned mode, int& error, UniqueFd& kept);
