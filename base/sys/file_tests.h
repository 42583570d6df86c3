// Tests and queries on files and on the platform.
//
// Every rafcc_ function normalises its name (rafcc_TrimName) and goes to the
// kernel through sys_NativePath. Only rafcc_SetProtection reports; the others
// answer 0 or set their error word and leave the reporting to the caller.
//
// Write protection is the mode bits: a file or directory is read-only when no
// write bit is set, also for root, who the kernel would let write anyway.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>

// Status of a name (stat, or lstat with follow false); 0, or -1 with errno.
int sys_Stat(std::string_view name, struct stat& status, bool follow = true);
// Status (links followed) of the file that a file replaced under its name
// as spelled (FileReplacement::KeepsSpelledName) writes: its folders are
// found as every name's are, in another case when not there as spelled, but
// its last component is the name as spelled, never another file whose name
// differs in case only. 0, or -1 with errno.
int sys_StatAsWritten(std::string_view name, struct stat& status);
// 1 when the mode carries a write bit and the kernel grants writing.
int sys_IsWritable(std::string_view native, const struct stat& status);
// 1 when this process may write files whatever their mode says (root,
// or a process given the right to pass over file permissions): a file
// that is read-only by its mode is not safe from it, nor from a program
// it starts.
int sys_WritesPastModes();
// 1 when this process may change the mode of a file of this status: it
// owns the file, or holds the right to pass over ownership (root).
int sys_MayChangeMode(const struct stat& status);

int rafcc_Exists(std::string_view name);
// Tests the directory part of the name (up to its last separator).
int rafcc_DirExists(std::string_view name);
// 1 when the file (directory flag 0) or the directory part of the name
// (flag 1) cannot be written, also when it does not exist.
int rafcc_NoWriteAccess(int directory, std::string_view name);
// The same for a file whose status (links followed) the caller has just
// taken: the mode answers for a file without write bits and for one this
// process owns, and only another's file is looked at again.
int rafcc_NoWriteAccessSeen(std::string_view name, const struct stat& status);
int rafcc_IsDir(std::string_view name, int& error);
int rafcc_IsAccessible(std::string_view name);
// 1 when both names are the same file (device and inode); names that cannot
// be examined are the same when they are equal ignoring case.
int rafcc_SameFile(std::string_view a, std::string_view b);
// The same with what stat(2) said of each name already known (null: the
// name cannot be examined), so that names held against several others are
// each looked at once.
int rafcc_SameFile(std::string_view a, const struct stat* a_status, std::string_view b,
                   const struct stat* b_status);
// 0 equal contents, 1 different, -1 when a file cannot be examined or read.
int rafcc_CompareFiles(std::string_view a, std::string_view b);
// 1 for a network name (one starting with a backslash, "\\server\share").
int rafcc_IsRemote(std::string_view name);
// 1 when the name is a symbolic link.
int rafcc_IsLink(std::string_view name);
// The name with every link, "." and ".." resolved (realpath(3)), in the
// system's form; "" when it cannot be resolved (a part is missing).
std::string sys_RealPath(std::string_view name);
int rafcc_LockTest(std::string_view name);
int rafcc_LockFileHook(std::string_view name, int value);

// Size in bytes; 0 with error -1 on failure.
std::int64_t rafcc_FileSize(std::string_view name, int& error);
// Modification time in seconds since 1970; 0 with error -1 on failure.
std::int64_t rafcc_FileTime(std::string_view name, int& error);
// Sets the modification time and keeps the access time; 0 or -1.
int rafcc_SetFileTime(std::string_view name, std::int64_t time);
// Sets the modification time to now; a missing file is created empty. 0, or
// -1 with "rafcc_Touch: error in open: %s: " (or write, close), the name and
// the system's text reported at level 8.
int rafcc_Touch(std::string_view name);
// The account name of the file's owner (its uid in digits when the account
// has no name); 0, or -1 when the file cannot be examined.
int rafcc_FileOwner(std::string_view name, std::string& owner);
// Modes 0 and 3 make the name writable, 1 and 2 read-only; others answer -1
// without a message. The directory flag takes the name as a directory.
// Modes 0 and 1 of a directory lift its protection for a change and restore
// it after: the lift is shared with other processes working in it
// (shared_lift.h), and the restore waits for the last of them.
int rafcc_SetProtection(std::string_view name, int mode, int directory);
// The change of mode itself, at once, whoever else works in the directory.
int rafcc_ChangeProtection(std::string_view name, int mode, int directory);
// The mode bits a newly created file gets here: 0666 less the umask.
unsigned sys_NewFileMode();
// Gives a file (usually a private temporary file about to become a new
// target) the mode of a newly created file. 0, or -1 with errno set.
int rafcc_GiveNewFileMode(std::string_view name);
// Gives the file the permission bits of the model file. 0, or -1 with errno
// set.
int rafcc_GiveModeOf(std::string_view name, std::string_view model);
// No drive letters on this platform: "".
std::string rafcc_GetDrives();
int path_ShortNamesOnly();

// The system's text for an error number, "" for 0.
std::string sys_StrError(int number);
[[noreturn]] void sys_Exit(int status);
// open(2) on the native name, close-on-exec; -1 with errno on failure.
int sys_Open(std::string_view name, int flags, int mode);
// Which files sys_OpenData opens: regular files only (lock lists, owner
// files, the store's own files), or anything but a FIFO or a socket
// (documents, which may be a device such as /dev/null).
enum class DataFile { Regular, NoPipe };
// sys_Open for a file whose content is read or written. A FIFO or socket
// planted under the name would block the open (a FIFO without a writer) or
// never end, so it is refused at once: -1 with not_file set (errno EINVAL)
// for a file of another kind, else as sys_Open. The descriptor is blocking
// unless O_NONBLOCK is among the flags. With `status`, what fstat(2) said of
// the file opened.
int sys_OpenData(std::string_view name, int flags, int mode, DataFile kind, bool& not_file,
                 struct stat* status = nullptr);
// "not a regular file" after a refusal of sys_OpenData, else the system's
// text for the error number.
std::string sys_OpenError(int number, bool not_file);
// The file mode (type and permission bits), 0 with errno in error on failure.
unsigned sys_FileMode(std::string_view name, int& error);
// When the name (links followed, /proc/self/fd/1 and /proc/self/fd/2 among
// them) is the regular file this process's standard output or standard
// error writes (a shell's log), what it is to the process: "the file
// standard output writes" or "the file standard error writes"; else "". A
// table, level or settings file read from it would be the program's own
// reports read back as lines, which a warning per line makes endless: such
// a reader refuses the file with this text as the cause.
std::string sys_StandardStreamFile(std::string_view name);
// The same for a file already looked at (what stat(2) said of it).
std::string sys_StandardStreamFile(const struct stat& status);
// Whether the file looked at is the regular file the descriptor writes.
bool sys_IsFileOfStream(int fd, const struct stat& status);
int sys_CompareFiles(std::string_view a, std::string_view b);
