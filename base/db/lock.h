// Document and version locks between processes.
//
// A lock on a file F is one line in F's lock list, a small file beside F
// ("doc.txt" -> "doc.tx_", "doc" -> "doc.___"); every change of a lock list
// happens while F's guard file exists ("doc.tx$", "doc.$$$"), and the guard
// is taken by exclusive creation, which the file system makes atomic.
//
// Life of a lock: lock_Lock with the write flag takes the guard, checks the
// lock list, appends this user's line and releases the guard; the lock then
// exists while its line is in the list. lock_Unlock (or lock_RemoveEntry)
// removes the line under the guard; the list goes with its last line. The
// guard exists only for the time of one change of the list and is deleted
// on every path, success or failure. Queries read without the guard.
//
// Kinds: 'w' write lock for the time of a change, 'D' a user's lasting lock,
// 'd' the transient lock of a cil file being rewritten; others wait up to
// two seconds for a 'd' line to go, giving the guard back between looks so
// that its holder can remove it.
//
// A version is locked through the lock list of "cillock.cil" in its
// work-version directory.
//
// Lock line: kind, then four fields in double quotes separated by one
// blank: user, "date time", the locked file's name, stamp. Older lists hold
// kind, user, a blank, date and time, unquoted; readers take both.
//
// Stale locks: a transient line and a version lock taken for a change name
// their process in the stamp field ("<pid>/<host>"). Such a line whose
// process no longer runs on this host (killed, crashed) is stale: the next
// lock of the file removes it with a warning instead of waiting for it.
// Lines of a live process, or of another host, hold as they are.
//
// Results: 0 done; -1 failed (state 0 "not locked" for a file error, state 1
// "locked by another process, try again" when the guard or a transient lock
// did not go within two seconds); -2 refused (state 2 "locked by <user>
// <date> <time>", state 5 "not free from locked documents"). An unlock
// answers -2 only when the file has no lock list (state 4 "not locked"); a
// list without this user's line refuses it with -1 (state 2, or state 4
// when the list holds no line of the name).
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/sys/files/temp_names.h"
#include "base/sys/sys_fd.h"

// Field n (0 user, 1 date and time, 2 name, 3 stamp) of a lock line; old is
// set for an unquoted line, whose field 2 is the default name (the line
// when default_name is null) and field 3 the whole line.
std::string lock_Field(std::string_view line, int n, bool* old = nullptr, const std::string* default_name = nullptr);
// A new lock line for the name: user "" means the current user; with a
// stamp that is empty, the current time in seconds is used and written
// back; without one (null) the field stays empty.
std::string lock_FormatEntry(std::string_view name, char kind, std::string_view user, std::string* stamp);
// The lock list (which 0) or the guard (which 1) of a file.
std::string lock_EntryFileName(std::string_view file, int which);
// The pattern of all lock lists in a directory.
std::string lock_Pattern(std::string_view directory);
// 1 when a file name matches lock_Pattern's pattern.
int lock_MatchesPattern(std::string_view name);
// Whether a file name is one the lock layer makes: a lock list or a guard
// ("a.tx_", "a.tx$", "a.___"), or a file made on the way to one or aside
// from one ("a.tx$_<pid>.<n>", "a.tx$_<pid>.stale").
bool lock_IsLockFileName(std::string_view name);
// The text of a state, with the owner of the line for state 2.
void lock_StateText(std::string_view line, std::string* out, int state);
// Splits "locked by <user> <date> <time>" (a user may hold one blank).
void lock_ParseOwner(std::string_view state_text, std::string* user, std::string* date, std::string* time);
// 1 when every line of the file is a quoted lock line.
int lock_IsLockFile(std::string_view file);
// The same for the lines of a file as read: true when there is one at
// least and every one holds a quoted lock line's double quotes.
bool lock_IsLockText(const std::vector<std::string>& lines);
// Why a line of a lock list is no lock line of either form; "" for one that
// is (an empty line is the reader's to pass over).
std::string lock_LineFault(std::string_view line);
// "damaged lock list: <list>: line <n> ('<line>'): <fault>".
std::string lock_DamagedMessage(std::string_view lock_list, std::size_t number, std::string_view line,
                                std::string_view fault);

// Takes (release false) or deletes (release true) the guard of a file:
// 0; -2 when another process held it for two seconds; -1 on a file error.
int lock_Guard(std::string_view file, bool release);
// The guard of a file ("doc.txt" -> "doc.tx$"), from its full name.
std::string lock_GuardName(std::string_view file);

// Holds a guard from Take to Release or the end of the scope. The name is
// the guard's own (lock_GuardName); a guard left by a process that no
// longer runs is taken over on the way (lock_RemoveStaleGuard).
class GuardScope {
 public:
  explicit GuardScope(std::string guard) : guard_(std::move(guard)) {}
  ~GuardScope();
  GuardScope(const GuardScope&) = delete;
  GuardScope& operator=(const GuardScope&) = delete;

  // 0; -2 when another process held it until the deadline (monotonic
  // milliseconds; without one two seconds from now); -1 on a file error.
  // With `line`, the guard holds that lock line (which names this process)
  // instead of the bare stamp, so that it can become the lock list itself.
  int Take(std::int64_t deadline, const std::string* line = nullptr);
  int Take();
  void Release();
  // A guard that holds a lock line, taken while the lock list was missing,
  // becomes the list: the list appears and the guard goes in one rename,
  // with no second file made. False when it could not (the guard is then
  // still held). The list so made is remembered, still open, until this
  // process unlocks the line: the unlock knows it without reading it.
  bool BecomeList(const std::string& lock_list);
  // Marks a guard made by renaming the lock list to it as held.
  void Adopt() {
    held_ = true;
    holds_line_ = false;
    seen_ = false;
  }
  // The status of the held guard just taken (without following a link):
  // the release then removes it without asking for it again.
  void Seen(const struct stat& status) {
    seen_status_ = status;
    seen_ = held_;
  }
  const std::string& Name() const { return guard_; }

 private:
  std::string guard_;
  bool held_ = false;
  bool holds_line_ = false;
  bool seen_ = false;
  struct stat seen_status_ {};
  // The guard file as made, open, while it holds a line.
  UniqueFd made_;
  std::string made_line_;
};
// Looks for the lines of the name that stand against a lock of the kind by
// the user ("" the current user), waiting up to two seconds while a
// transient 'd' line is there: 0 free; -2 this user's line of the kind with
// the same stamp; -1 taken (the deciding line in line) or unreadable.
int lock_FindEntry(std::string_view lock_list, std::string_view name, char kind, std::string& line,
                   const std::string* stamp, std::string_view user = "");

int lock_Lock(std::string_view file, char kind, bool write, std::string* state_text, std::string_view product = "",
              std::string_view version = "", std::string_view location = "", std::string_view user = "",
              std::string* stamp = nullptr);
int lock_Unlock(std::string_view file, char kind, std::string* state_text, std::string_view user = "");
// Removes the user's line of the kind for file from the lock list; the
// caller holds the guard. 0, -1, -2, or the file layer's error.
int lock_RemoveEntry(std::string_view file, std::string_view lock_list, char kind, std::string* state_text,
                     std::string_view user = "");
// 1 when the file's lock list holds a line of the kind for it (owner, line
// and state 2 given back), else 0.
int lock_Query(std::string_view file, char kind, std::string* owner = nullptr, std::string* line = nullptr,
               std::string* state_text = nullptr);
// The same for two kinds in one read of the list: a line of `first` when
// there is one, else one of `second`.
int lock_QueryEither(std::string_view file, char first, char second, std::string* owner = nullptr,
                     std::string* line = nullptr);

// "cillock.cil" in the version's work-version directory ("" for a bad name).
std::string lock_VersionLockFile(std::string_view product, std::string_view version, std::string_view location);
int lock_QueryVersion(std::string_view product, std::string_view version, std::string_view location, char kind,
                      std::string* owner, std::string* line, std::string* state_text);
// Mode 0 query; 1 lock and check the version's documents; 2 the same
// ignoring 'D' locks; negative: lock only.
int lock_LockVersion(char kind, std::string_view product, std::string_view version, std::string_view location,
                     int mode, std::string* state_text);
// 0 free; -2 locked documents (each reported); -1 product or version unknown.
int lock_CheckVersion(std::string_view product, std::string_view version, bool ignore_lasting);
int lock_UnlockVersion(char kind, std::string_view product, std::string_view version, std::string_view location,
                       std::string* state_text);

// Writers into a work version and the change that releases it exclude each
// other without a lock both take: a writer first takes the transient lock
// of the file it changes, then asks lock_VersionInChange and gives up when
// another process holds the version's write lock; the change takes that
// write lock first, then waits with lock_WaitForWriters until no transient
// line of another process is left in the version's directory. Whichever
// comes second sees the first, so a write the version's change does not
// see is never answered as done.
//
// 1 when a live process other than this one holds the write lock of the
// version whose work directory this is (its line given back), else 0.
int lock_VersionInChange(std::string_view version_directory, std::string* line = nullptr);
// Waits up to two seconds until no lock list in the directory or its "cil"
// subdirectory holds a transient line of another live process: 0, or -1
// (state 1 "locked by another process, try again") when one stayed.
int lock_WaitForWriters(std::string_view version_directory, std::string* state_text);


// Reads every line of a lock list (never through a link); 0 or -1 (reported).
int lock_ReadList(std::string_view lock_list, std::vector<std::string>& lines);
// Replaces the lines of a lock list in one rename; a list left without a
// line is deleted. The caller holds the guard. 0 or -1 (reported).
int lock_RewriteList(std::string_view lock_list, const std::vector<std::string>& lines);
// The guard that covers a lock list ("a.tx_" -> "a.tx$", "a.___" -> "a.$$$").
std::string lock_GuardOfList(std::string_view lock_list);

// The stamp that names this process: "<pid>/<host>".
std::string lock_ProcessStamp();
// 1 when the stamp names a process of this host that no longer runs.
int lock_StampIsStale(std::string_view stamp);
// Who holds a line: "<user> on <host>, process <pid>, since <date time>"
// (host and process only when the line names them).
std::string lock_HolderText(std::string_view line);
// Removes a guard whose process no longer runs on this host (a warning);
// false when it is not stale or could not be removed.
bool lock_RemoveStaleGuard(const std::string& guard);
// Whether a file holds what the lock layer writes: lock lines, or the stamp
// of the process that holds a guard. One that is gone holds nothing of
// anyone's (true).
bool lock_HoldsLockText(const std::string& path);
// Whether the file at `path`, whose name splits as `parts`, is known to be
// what its process left, not a user's or a stored file of that name: a
// temporary file bearing the mark of its name (sys_MarkTemporary), or a
// guard moved aside ("<guard>_<pid>.stale") holding what a guard holds.
bool lock_IsOwnLeftover(const std::string& path, const TempNameParts& parts);
// What a process that no longer runs left in a directory where it held a
// guard or a lock line: its temporary files ("<name>_<pid>.<n>", a guard
// moved aside "<guard>_<pid>.stale") known to be its own are removed, each
// reported at level 4 with the context; a file only named so is kept, and
// named at level 4. The number removed.
int lock_RemoveTemporariesOf(const char* context, const std::string& directory, unsigned pid);
// Takes over what such a process left beside a lock list or guard it held:
// its temporary files there, and, when the directory is a product's store
// directory or its "cil" directory (read-only between changes), the
// protection it may have lifted.
void lock_CleanAfterProcess(const std::string& directory, unsigned pid);
// The process a stamp "<pid>/<host>" names (0 for another stamp).
unsigned lock_StampProcess(std::string_view stamp);
// Removes the stale lines of a list (taking its guard unless the caller
// holds it), each reported at level 4. The number removed, or -1.
int lock_RemoveStaleLines(std::string_view lock_list, bool guard_held);
// Under the list's guard, removes the lines of `user` of the given kinds
// that name no process or the process `stamp` names, and deletes the list
// when no line is left; each removal is reported at level 4. The number of
// lines removed, or -1 (reported).
int lock_RemoveLeftLines(std::string_view lock_list, std::string_view user, std::string_view kinds,
                         std::string_view stamp);
