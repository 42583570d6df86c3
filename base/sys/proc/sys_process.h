// Starting programs: always on an argument vector (posix_spawnp, the program
// looked up on PATH), never through a shell, so no text of an argument can
// change what is run.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

// Starts the program argv[0] with the arguments; pid is its process id.
// The arguments are recoded for the kernel when the locale is UTF-8.
// 0, or -1 with a report when it cannot be started.
int sys_StartProgram(const std::vector<std::string>& argv, pid_t& pid);
// Waits for a started program; exit_status is its exit code, or 128 plus the
// signal that ended it. 0 or -1.
int sys_WaitProgram(pid_t pid, int& exit_status);
// The same, giving up after timeoutMs: 0 when it ended, 1 when it still
// runs, -1 on failure.
int sys_WaitProgramFor(pid_t pid, std::int64_t timeoutMs, int& exit_status);
// Ends a started program at once (SIGKILL) and reaps it. 0 or -1.
int sys_StopProgram(pid_t pid);
// Starts the program and waits for it. With output, standard output and
// standard error of the program are captured there (in the system's 8-bit
// form). 0 when it ran (whatever its exit code), -1 when it could not start.
int sys_RunProgram(const std::vector<std::string>& argv, int& exit_status, std::string* output = nullptr);

// The process id of this program.
unsigned sys_ProcessId();
// Whether a process with the id runs on this machine (one of another
// account counts).
bool sys_ProcessRuns(unsigned pid);
// The id of this boot of the machine (/proc/sys/kernel/random/boot_id), ""
// when it cannot be read: a process id names the same process only within
// one boot.
std::string sys_BootId();
// When the process with the id started, in nanoseconds since 1970 by the
// wall clock; -1 when that is not known (no such process). A process that
// started after a file was written cannot have written it, whatever id it
// has: ids are handed out again once their process ended.
std::int64_t sys_ProcessStartNs(unsigned pid);
