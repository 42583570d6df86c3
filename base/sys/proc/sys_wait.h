// Waiting on descriptors: a wake pipe that another part of the program
// writes to end a wait early, and a bounded wait until any of a set of
// descriptors can be read.
#pragma once

#include <cstdint>
#include <vector>

#include "base/sys/sys_fd.h"

// A non-blocking, close-on-exec pipe. 0, or -1 with errno.
int sys_MakeWakePipe(UniqueFd& readEnd, UniqueFd& writeEnd);
// Writes one byte (a full pipe already wakes: nothing is lost).
void sys_Wake(int writeEnd);
// Reads whatever the pipe holds.
void sys_DrainWake(int readEnd);

// Waits until one of `fds` can be read (or has hung up) or timeoutMs
// passes (-1: no limit); retries on EINTR with the time that is left.
// ready[i] tells which; 1 when any is ready, 0 on time-out, -1 on failure
// (a hung-up descriptor counts as ready, its reader sees the end).
int sys_WaitReadable(const std::vector<int>& fds, std::int64_t timeoutMs, std::vector<bool>& ready);
