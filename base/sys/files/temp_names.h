// Names of temporary files, of files in the home directory and beside the
// program.
//
// Temporary files are created, never only named: a name is taken by creating
// the file exclusively (O_CREAT|O_EXCL|O_NOFOLLOW, mode 0600), or by linking
// an unnamed file made first (O_TMPFILE), which never replaces a name
// either, so no other process or link planted in a shared directory can
// take it over. Every name
// carries the process id and a random number: another account cannot plant
// the names a process will try, and a name that exists already is followed
// by another random one, a bounded number of times.
#pragma once

#include <string>
#include <string_view>

#include "base/sys/sys_fd.h"

// The directory for temporary files: the first set of ORVATMP, TMPDIR, TMP
// and TEMP, else "/tmp".
std::string sys_TempDir();

// Creates a new empty temporary file in the directory (empty: sys_TempDir)
// and returns its name: with an extension (a leading "." is dropped) the first
// five characters of the base, "_", the process id, "_", a number, "." and
// the extension; without one the base, "_", the process id, "." and a
// number. The number is random. "" on failure (reported): a directory that
// cannot take the file, or one where 100 names in a row were taken.
std::string rafcc_TempName(std::string_view directory, std::string_view base, std::string_view extension);
// The same, leaving the new file open for writing in fd; with `native`, the
// name the kernel knows the file by. `spelled_exists` says that the caller
// has just seen a file of the directory under its name as spelled, so that
// the directory needs no look-up. `mode` is the mode asked of open(2)
// (less the umask): private unless the caller knows the file's final one.
std::string rafcc_CreateTempFile(UniqueFd& fd, std::string_view directory, std::string_view base,
                                 std::string_view extension, std::string* native = nullptr,
                                 bool spelled_exists = false, unsigned mode = 0600);

// The parts of a name that a temporary file beside another file bears:
// "<file>_<pid>.<n>", as rafcc_CreateTempFile names one made without an
// extension (and a replacement, a line file and a guard are made), or
// "<file>_<pid>.stale", such a file moved aside. The one reading of these
// names: every command that tells them from a user's files or finds what a
// killed process left goes through it.
struct TempNameParts {
  std::string_view file;  // the file it stands beside
  unsigned pid = 0;       // the process that made it
  std::string_view tail;  // the number, or "stale"
  bool Numbered() const { return tail != "stale"; }
};
// False for a name of any other shape (no file, a process id of no digits
// or out of range, a tail that is neither a number nor "stale").
bool sys_SplitTempName(std::string_view name, TempNameParts& parts);

// The mark a temporary file beside another (the "<file>_<pid>.<n>" shape,
// which rafcc_CreateTempFile gives every file it makes without an
// extension) bears from before it has its name: the name it was made under
// and the host, in an extended attribute of the file. A later run removes
// such a file that a killed run left only when it bears the mark of the
// very name it has: a user's file of that shape bears none, and the file a
// replacement became (renamed from its temporary file) or a copy of one
// bears another name's. Where the file system keeps no user attributes
// nothing is marked, and nothing is taken for a leftover.
// Marks the open file made under `native` (a kernel path or its last
// component).
void sys_MarkTemporary(int fd, std::string_view native);
// Whether the file at the kernel path (not followed) bears the mark of its
// own name, made on this host.
bool sys_IsMarkedTemporary(const std::string& native);

// The home directory ending in "/": $HOME (read once and remembered), else
// "/".
std::string rafcc_HomeDir();
// A name in the home directory: "ORVA_HOME:name" when ORVA_HOME is set
// (resolved later as a logical name); else from HOME; else in the directory
// the home fallback gives, when one is installed and gives one; else the
// name alone.
std::string rafcc_HomeFile(std::string_view name);
// Installs the last fallback of rafcc_HomeFile (none at start); answers the
// previous one.
using HomeFallback = std::string (*)();
HomeFallback rafcc_SetHomeFallback(HomeFallback fallback);
// The directory of the running program file, "/" and the name.
std::string rafcc_ProgramFile(std::string_view name);
inline std::string sys_ProgramFile(std::string_view name) { return rafcc_ProgramFile(name); }
// The running program file (from /proc/self/exe); "" when unknown.
std::string sys_ProgramPath();
