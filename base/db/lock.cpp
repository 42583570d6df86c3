// Taking, testing and releasing the lock of one file.
#include "base/db/lock.h"

#include <fcntl.h>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <optional>
#include <sys/stat.h>
#include <vector>

#include "base/db/cil_record.h"
#include "base/sys/dir_lift.h"
#include "base/names/path_names.h"
#include "base/names/path_parts.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/sys/open_record.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_path.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"
#include "base/sys/files/temp_names.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

// Waiting for a guard or for a transient lock ends two seconds after the
// operation began; in between the waiter sleeps briefly, so that the holder
// gets the machine to finish its change.
constexpr std::int64_t kWaitMs = 2000;
constexpr int kPauseMs = 10;

void Pause() { sys_SleepMs(kPauseMs); }

// Lock lists and guards lie beside the file as its full name says; the
// name never ends in the '.' that marks a name without extension.
std::string FullName(std::string_view file) {
  int error = 0;
  return path_FullShortName(file, "", error);
}

std::string NameField(const std::string& full) { return path_NameAndExtension(full); }

const std::string& EffectiveUser(std::string_view user, std::string& storage) {
  if (user.empty()) return sys_UserId();
  storage.assign(user);
  return storage;
}

// A quote or a control character would break the quoted fields of the lock
// line, and the line would name another file or user when read back.
bool FitsLockLine(std::string_view what, std::string_view text) {
  for (char c : text) {
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || u < 0x20 || u == 0x7F) {
      msg_ReportF(MSG_ERROR, "%.*s cannot be locked: %.*s", static_cast<int>(what.size()), what.data(),
                  static_cast<int>(text.size()), text.data());
      return false;
    }
  }
  return true;
}

bool DirectoryReadOnly(const std::string& file) {
  // Refused for want of the right: what the command knew of its
  // directories' protection no longer holds.
  sys_ForgetDirectoryChecks();
  std::string directory = sys_DirectoryOf(file);
  int error = 0;
  unsigned mode = sys_FileMode(directory.empty() ? std::string(".") : directory, error);
  return mode != 0 && (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

std::string FirstLine(const std::string& file) {
  SysFile stream;
  std::string message;
  int not_found = 0;
  std::string line;
  if (rafcc_OpenReadNoLink(stream, file, message, not_found) == 0 && rafcc_Read(stream, line) != 0) line.clear();
  return line;
}

}  // namespace

// A guard names the process that holds it: its line is the process stamp, or
// a lock line whose stamp field is (the line the guard is about to become,
// or the one it was, see lock_Lock and lock_Unlock). One whose process no
// longer runs here is removed. It is moved aside first: of two processes that found it
// stale only one moves it, and neither removes a guard taken anew in between
// (that one is put back).
bool lock_RemoveStaleGuard(const std::string& guard) {
  const std::string stamp = FirstLine(guard);
  // The guard holds a process stamp, or a lock line naming the process in
  // its stamp field (a guard about to become the lock list).
  const bool lock_line = stamp.find('"') != std::string::npos;
  const std::string owner = lock_line ? lock_Field(stamp, 3) : stamp;
  if (!lock_StampIsStale(owner)) return false;
  const std::string aside = guard + "_" + std::to_string(sys_ProcessId()) + ".stale";
  DirectoryLift lift(guard);
  int error = 0;
  {
    SilenceScope quiet;
    if (rafcc_RenameFile(guard, aside, error) != 0) return false;
  }
  bool removed = FirstLine(aside) == stamp;
  if (removed) {
    msg_ReportF(MSG_WARNING, "%s: taken over from process %s, which no longer runs", guard, owner);
  } else {
    rafcc_PublishNew(aside, guard);
  }
  rafcc_DeleteFile(aside, 0);
  // The process held the guard while it changed what the guard covers.
  if (removed) lock_CleanAfterProcess(sys_DirectoryOf(guard), lock_StampProcess(owner));
  return removed;
}

namespace {

// The system's reason the last guard could not be made (a full disk, no
// permission), 0 when it was made or was only busy: a refusal then says
// why the file is not locked.
int& LastGuardError() {
  static int error = 0;
  return error;
}

// The guard holds `line`: the process stamp, or a lock line that names this
// process in its stamp field.
int TakeGuard(const std::string& guard, std::int64_t deadline, const std::string& line, UniqueFd* made = nullptr) {
  LastGuardError() = 0;
  for (;;) {
    int result = 0;
    int error = 0;
    {
      DirectoryLift lift(guard);
      if (!lift.Ok()) return -1;
      result = made ? rafcc_CreateWithLine(guard, line, error, *made)
                    : rafcc_CreateWithLine(guard, line, error);
      if (result == 0) return 0;
    }
    if (result == -2 && lock_RemoveStaleGuard(guard)) continue;
    // Another process may have put the directory's protection back between
    // our look at it and the create: that is worth another try.
    bool retry = result == -2 || (error == EACCES && DirectoryReadOnly(guard));
    if (!retry) {
      msg_ReportF(MSG_ERROR, "Can not create lock file: %s: %s", guard, sys_StrError(error));
      LastGuardError() = error;
      return -1;
    }
    if (sys_MonotonicMs() >= deadline) return result == -2 ? -2 : -1;
    Pause();
  }
}

int ReleaseGuard(const std::string& guard) {
  DirectoryLift lift(guard);
  return rafcc_DeleteFile(guard, 0);
}

// A lock list this process made from its guard, holding its one line: kept
// open, so that the unlock can ask the file itself what became of it.
struct MadeList {
  std::string list;
  std::string line;
  UniqueFd fd;
};

// A command holds a few locks at a time; a lasting lock never unlocked by
// this process must not hold a descriptor for ever.
constexpr std::size_t kMadeLists = 16;

std::vector<MadeList>& MadeLists() {
  static std::vector<MadeList> lists;
  return lists;
}

void RememberMadeList(const std::string& list, UniqueFd fd, std::string line) {
  std::vector<MadeList>& lists = MadeLists();
  std::erase_if(lists, [&](const MadeList& made) { return made.list == list; });
  if (lists.size() >= kMadeLists) lists.erase(lists.begin());
  lists.push_back(MadeList{list, std::move(line), std::move(fd)});
}

}  // namespace

GuardScope::~GuardScope() { Release(); }

int GuardScope::Take(std::int64_t deadline, const std::string* line) {
  made_.reset();
  int result = line ? TakeGuard(guard_, deadline, *line, &made_)
                    : TakeGuard(guard_, deadline, lock_ProcessStamp());
  held_ = result == 0;
  seen_ = false;
  holds_line_ = held_ && line != nullptr;
  if (holds_line_) made_line_ = *line;
  return result;
}

int GuardScope::Take() { return Take(sys_MonotonicMs() + kWaitMs); }

void GuardScope::Release() {
  if (held_ && seen_) {
    DirectoryLift lift(guard_);
    rafcc_DeleteSeen(guard_, seen_status_);
  } else if (held_) {
    ReleaseGuard(guard_);
  }
  held_ = false;
  seen_ = false;
  made_.reset();
}

bool GuardScope::BecomeList(const std::string& lock_list) {
  if (!held_ || !holds_line_) return false;
  DirectoryLift lift(guard_);
  int error = 0;
  if (!lift.Ok() || rafcc_MoveNew(guard_, lock_list, error) != 0) return false;
  held_ = false;
  if (made_) RememberMadeList(lock_list, std::move(made_), std::move(made_line_));
  rafcc_LockFileHook(lock_list, 1);
  return true;
}

std::string lock_GuardName(std::string_view file) { return lock_EntryFileName(FullName(file), 1); }

namespace {

// A quoted line holds its four fields (or three, written without a stamp);
// an older unquoted line is a kind, a user, a date and a time.
bool LockLineReadable(const std::string& line) {
  std::size_t quotes = 0;
  for (char c : line) quotes += c == '"';
  if (quotes != 0) return (quotes == 8 || quotes == 6) && line[1] == '"';
  if (line.size() < 2 || std::string_view("wDd").find(line[0]) == std::string_view::npos || line[1] == ' ') {
    return false;
  }
  std::size_t first = line.find(' ');
  return first != std::string::npos && line.find(' ', first + 1) != std::string::npos;
}

// One look through the lock list for the lines of the name that stand
// against a lock of the kind by the user; the deciding line stays in line.
// A list that is not there says so in `missing` (when asked).
int FindPass(const std::string& lock_list, const std::string& name, char kind, std::string& line,
             const std::string* stamp, const std::string& user, bool& transient, bool* missing = nullptr) {
  SysFile stream;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadNoLink(stream, lock_list, message, not_found) != 0) {
    if (!not_found) msg_Report(message, MSG_ERROR);
    if (missing) *missing = not_found != 0;
    line.clear();
    return -1;
  }
  for (;;) {
    int result = rafcc_Read(stream, line);
    if (result == -2) break;
    if (result != 0) {
      line.clear();
      return -1;
    }
    if (line.empty()) continue;
    // A line of neither form names no holder: the list is reported as
    // unreadable rather than as held by whatever the line's words are.
    if (!LockLineReadable(line)) {
      msg_ReportF(MSG_ERROR, "Lock list is unreadable: %s", lock_list);
      line.clear();
      return -1;
    }
    std::string field_name = lock_Field(line, 2, nullptr, &name);
    if (field_name.empty()) return -1;
    if (!cil_SameName(field_name, name)) continue;
    char line_kind = line[0];
    if (line_kind == 'd') {
      transient = true;
      return -1;
    }
    if (lock_Field(line, 0) != user) return -1;
    if (kind == 'D') return -1;
    if (line_kind == 'D') continue;
    if (line_kind != kind) return -1;
    if (stamp != nullptr && *stamp == lock_Field(line, 3)) return -2;
    return -1;
  }
  line.clear();
  return 0;
}

int WriteLine(const std::string& lock_list, const std::string& line) {
  DirectoryLift lift(lock_list);
  if (!lift.Ok()) return -1;
  SysFile file;
  bool created = false;
  if (rafcc_OpenAppendNoLink(file, lock_list, created) != 0) return -1;
  if (created) rafcc_LockFileHook(lock_list, 1);
  int result = rafcc_Write(file, line);
  if (rafcc_Close(file) != 0) result = -1;
  return result;
}

}  // namespace

int lock_Guard(std::string_view file, bool release) {
  std::string guard = lock_EntryFileName(FullName(file), 1);
  if (release) return ReleaseGuard(guard);
  return TakeGuard(guard, sys_MonotonicMs() + kWaitMs, lock_ProcessStamp());
}

int lock_FindEntry(std::string_view lock_list, std::string_view name, char kind, std::string& line,
                   const std::string* stamp, std::string_view user) {
  std::string storage;
  const std::string& who = EffectiveUser(user, storage);
  std::string list(lock_list);
  std::string name_text(name);
  std::int64_t deadline = sys_MonotonicMs() + kWaitMs;
  for (;;) {
    bool transient = false;
    int result = FindPass(list, name_text, kind, line, stamp, who, transient);
    if (!transient || sys_MonotonicMs() >= deadline) return result;
    Pause();
  }
}

int lock_Lock(std::string_view file, char kind, bool write, std::string* state_text, std::string_view product,
              std::string_view version, std::string_view location, std::string_view user, std::string* stamp) {
  std::string full = FullName(file);
  // A file locked now is looked at anew under the lock: another process may
  // have changed it up to the moment the lock is ours.
  sys_OpenRecordForget(full);
  std::string name = NameField(full);
  std::string storage;
  const std::string& who = EffectiveUser(user, storage);
  if (!FitsLockLine("File", name) || !FitsLockLine("User", who) || (stamp && !FitsLockLine("Stamp", *stamp))) {
    lock_StateText("", state_text, 0);
    return -1;
  }
  // A transient line names its process, so that it can be told stale
  // once that process is gone.
  std::string process_stamp = lock_ProcessStamp();
  if (kind == 'd' && stamp == nullptr) stamp = &process_stamp;
  std::string lock_list = lock_EntryFileName(full, 0);
  std::int64_t deadline = sys_MonotonicMs() + kWaitMs;
  GuardScope guard(lock_EntryFileName(full, 1));
  // A line that names this process can stand in the guard: when there is no
  // list yet, the guard then becomes the list (see GuardScope::BecomeList).
  const bool guard_holds_line = write && stamp != nullptr && *stamp == process_stamp;
  const std::string new_line = guard_holds_line ? lock_FormatEntry(name, kind, who, stamp) : std::string();
  std::string line;
  bool replace = false;
  bool list_missing = false;
  // The line stands in the list already, made from the guard.
  bool became = false;
  bool tried_becoming = false;
  for (;;) {
    int taken = guard.Take(deadline, guard_holds_line ? &new_line : nullptr);
    if (taken != 0) {
      lock_StateText("", state_text, taken == -2 ? 1 : 0);
      if (taken != -2 && state_text != nullptr && LastGuardError() != 0) {
        *state_text += " (its lock file cannot be made: " + sys_StrError(LastGuardError()) + ")";
      }
      return -1;
    }
    // No list yet is the common case of a first lock: the guard holding
    // the line becomes the list by a rename that never replaces one, so a
    // list that is there fails it, and is then read as it always was.
    if (write && guard_holds_line && !tried_becoming) {
      tried_becoming = true;
      if (guard.BecomeList(lock_list)) {
        became = true;
        break;
      }
    }
    // No list yet is the common case of a first lock: the open that reads
    // the list tells it, without asking for the file first.
    bool transient = false;
    bool missing = false;
    int found = FindPass(lock_list, name, kind, line, stamp, who, transient, &missing);
    if (missing) {
      list_missing = true;
      break;
    }
    // A line left by a process that no longer runs here is taken over.
    if (found == -1 && !line.empty() && lock_StampIsStale(lock_Field(line, 3)) &&
        lock_RemoveStaleLines(lock_list, true) > 0) {
      guard.Release();
      continue;
    }
    // The holder of a transient line needs the guard to remove it: give
    // the guard back while waiting for it.
    if (found == -1 && transient && sys_MonotonicMs() < deadline) {
      guard.Release();
      Pause();
      continue;
    }
    if (found == -1) {
      lock_StateText(line, state_text, line.empty() ? 0 : 2);
      return line.empty() ? -1 : -2;
    }
    replace = found == -2;
    break;
  }

  // A version locked by another user refuses the lock, and the refusal
  // never touches this user's own lines: the one line written so far, made
  // from the guard just now, is taken back. A version that cannot be named
  // refuses it as well.
  if (!product.empty()) {
    std::string version_state;
    int version_result = lock_LockVersion('w', product, version, location, 0, &version_state);
    if (version_result != 0) {
      if (became) lock_Unlock(full, kind, nullptr, who);
      if (state_text) *state_text = version_state;
      return version_result;
    }
  }

  if (became) {
    lock_StateText(new_line, state_text, 2);
    return 0;
  }
  if (write && list_missing && guard.BecomeList(lock_list)) {
    lock_StateText(new_line, state_text, 2);
    return 0;
  }
  if (write) {
    if (replace) lock_RemoveEntry(full, lock_list, kind, nullptr, who);
    line = lock_FormatEntry(name, kind, who, stamp);
    if (WriteLine(lock_list, line) != 0) {
      lock_StateText("", state_text, 0);
      return -1;
    }
  }
  lock_StateText(line, state_text, line.empty() ? 4 : 2);
  return 0;
}

int lock_RemoveEntry(std::string_view file, std::string_view lock_list, char kind, std::string* state_text,
                     std::string_view user) {
  std::string full = FullName(file);
  std::string name = NameField(full);
  std::string list(lock_list);
  std::string storage;
  const std::string& who = EffectiveUser(user, storage);

  std::vector<std::string> lines;
  if (lock_ReadList(list, lines) != 0) return -1;
  std::size_t remembered = std::string::npos;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (line.empty() || !cil_SameName(lock_Field(line, 2, nullptr, &name), name)) continue;
    if (lock_Field(line, 0) != who) {
      lock_StateText(line, state_text, 2);
      return -2;
    }
    if (line[0] == kind) remembered = i;
  }
  if (remembered == std::string::npos) {
    lock_StateText("", state_text, 4);
    return -2;
  }

  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(remembered));
  return lock_RewriteList(list, lines);
}

namespace {

// The lines of a list's text as rafcc_Read gives them: without LF or CR LF,
// a last line without its end kept.
void SplitLines(const std::string& text, std::vector<std::string>& lines) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string::npos) {
      lines.emplace_back(text, start);
      break;
    }
    std::size_t end = newline;
    while (end > start && text[end - 1] == '\r') --end;
    lines.emplace_back(text, start, end - start);
    start = newline + 1;
  }
}

// Reads the whole list and keeps it open (rafcc_ReadNoLinkKept).
int ReadListKept(const std::string& lock_list, std::vector<std::string>& lines, UniqueFd& kept,
                 struct stat& status, std::size_t* bytes = nullptr) {
  lines.clear();
  std::string text;
  std::string message;
  int not_found = 0;
  if (rafcc_ReadNoLinkKept(lock_list, text, kept, status, message, not_found) != 0) {
    msg_Report(message, MSG_ERROR);
    return -1;
  }
  SplitLines(text, lines);
  if (bytes) *bytes = text.size();
  return 0;
}

}  // namespace

int lock_ReadList(std::string_view lock_list, std::vector<std::string>& lines) {
  UniqueFd kept;
  struct stat status;
  return ReadListKept(std::string(lock_list), lines, kept, status);
}

int lock_RewriteList(std::string_view lock_list, const std::vector<std::string>& lines) {
  std::string list(lock_list);
  DirectoryLift lift(list);
  if (!lift.Ok()) return -1;
  bool any = false;
  for (const std::string& line : lines) any = any || !line.empty();
  if (!any) return rafcc_DeleteFile(list, 0);

  // The lines go to a new file that replaces the list in one rename, so that
  // a reader sees either the old list or the new one. A list is never read
  // through a link, nor written through one.
  FileReplacement out;
  out.RefuseLinks();
  // A list that a crash loses holds locks of processes the crash ended too.
  out.SkipSync();
  if (out.Open(list) != 0) return -1;
  int result = 0;
  for (std::size_t i = 0; i < lines.size() && result == 0; ++i) result = rafcc_Write(out.File(), lines[i]);
  if (result == 0) result = out.Commit();
  return result;
}

namespace {

// lock_Field of a quoted line, as a view into the line.
std::string_view QuotedField(std::string_view line, int n) {
  std::size_t at = 1;
  for (int quotes = 0; quotes < 2 * n + 1; ++quotes) {
    at = line.find('"', at);
    if (at == std::string_view::npos) return {};
    ++at;
  }
  const std::size_t end = line.find('"', at);
  if (end == std::string_view::npos) return {};
  return line.substr(at, end - at);
}

// The line is this process's own lock of the kind on the name.
bool OwnLine(const std::string& line, const std::string& name, char kind, const std::string& who) {
  if (line.empty() || line[0] != kind) return false;
  if (line.find('"') == std::string::npos) {
    return cil_SameName(lock_Field(line, 2, nullptr, &name), name) && lock_Field(line, 0) == who &&
           lock_Field(line, 3) == lock_ProcessStamp();
  }
  // Every unlock asks this of its list's line: its fields are looked at
  // where they stand.
  return cil_SameName(QuotedField(line, 2), name) && QuotedField(line, 0) == who &&
         QuotedField(line, 3) == lock_ProcessStamp();
}

// The common unlock: a list that holds only this process's line is renamed
// to the guard's name, which takes the guard and removes the list in one
// step (the rename fails when another process holds the guard); the guard
// then holds the old list, which names this process, and is deleted. When
// the list changed between the look and the rename, the guard is held as
// usual and the list is written back without this line. 1 when done that
// way (result in `result`), 0 to take the usual way.
int RewriteHeldWithout(GuardScope& guard, const std::string& lock_list, const std::string& name, char kind,
                       const std::string& who, int& result);

// Whether the guard, just made of the list by a rename, is the very file
// known (its descriptor open, so no other file can have its number) with
// the size and time it had.
bool GuardIsKnownList(GuardScope& guard, const struct stat& known, std::size_t bytes) {
  struct stat held_status;
  if (sys_Stat(guard.Name(), held_status, false) == 0 && S_ISREG(held_status.st_mode) &&
      held_status.st_dev == known.st_dev && held_status.st_ino == known.st_ino &&
      static_cast<std::size_t>(held_status.st_size) == bytes && held_status.st_size == known.st_size &&
      held_status.st_mtim.tv_sec == known.st_mtim.tv_sec && held_status.st_mtim.tv_nsec == known.st_mtim.tv_nsec) {
    guard.Seen(held_status);
    return true;
  }
  return false;
}

// Whether the guard, just made of the list by a rename, is the list this
// process made (still open as `made`) holding its one line alone. That file
// only ever had two names: the guard's it was made under and the list's it
// became. Another process moves a list from its name only to take it as its
// guard, and then never finds this process's line its own: it writes the
// other lines back in a new list and deletes the guard. A rewrite renames a
// new file over the list and a removal deletes it. Each leaves this file
// without a name; so while it still has one, the rename that just moved
// whatever was under the list's name has made it the guard. Lines come into
// a list only appended to it, so its size tells that none came.
bool GuardIsMadeList(GuardScope& guard, const UniqueFd& made, std::size_t bytes) {
  struct stat status;
  if (::fstat(made.get(), &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
      static_cast<std::size_t>(status.st_size) == bytes) {
    guard.Seen(status);
    return true;
  }
  return false;
}

// The list of this file this process made with the line of the unlock, taken
// out of those remembered.
std::optional<MadeList> TakeMadeList(const std::string& lock_list, const std::string& name, char kind,
                                     const std::string& who) {
  std::vector<MadeList>& lists = MadeLists();
  for (auto it = lists.begin(); it != lists.end(); ++it) {
    if (it->list != lock_list) continue;
    if (!OwnLine(it->line, name, kind, who)) return std::nullopt;
    MadeList made = std::move(*it);
    lists.erase(it);
    return made;
  }
  return std::nullopt;
}

int UnlockOwnList(const std::string& full, const std::string& lock_list, char kind, const std::string& who,
                  GuardScope& guard, int& result) {
  const std::string name = NameField(full);
  // A list this process made holds what it wrote unless it lost its name or
  // grew since: it is taken as the guard without being read first.
  if (std::optional<MadeList> made = TakeMadeList(lock_list, name, kind, who)) {
    {
      DirectoryLift lift(guard.Name());
      int error = 0;
      if (!lift.Ok() || rafcc_MoveNew(lock_list, guard.Name(), error) != 0) return 0;
    }
    guard.Adopt();
    if (GuardIsMadeList(guard, made->fd, made->line.size() + 2)) {
      result = 0;
      return 1;
    }
    return RewriteHeldWithout(guard, lock_list, name, kind, who, result);
  }
  std::vector<std::string> lines;
  UniqueFd kept;
  struct stat read_status;
  std::size_t read_bytes = 0;
  {
    SilenceScope quiet;
    if (ReadListKept(lock_list, lines, kept, read_status, &read_bytes) != 0) return 0;
  }
  std::erase(lines, std::string());
  if (lines.size() != 1 || !OwnLine(lines[0], name, kind, who)) return 0;
  {
    DirectoryLift lift(guard.Name());
    int error = 0;
    if (!lift.Ok() || rafcc_MoveNew(lock_list, guard.Name(), error) != 0) return 0;
  }
  guard.Adopt();
  // Lines come into a list only appended to it or in a new file renamed over
  // it. So when the guard is now the very file read above with the size and
  // time it had, it holds this process's line alone and goes with it,
  // without being read again.
  if (GuardIsKnownList(guard, read_status, read_bytes)) {
    result = 0;
    return 1;
  }
  kept.reset();
  return RewriteHeldWithout(guard, lock_list, name, kind, who, result);
}

// The guard, made of the list, holds lines another process put in since:
// every line but this one goes back into the list. 1, with the result.
int RewriteHeldWithout(GuardScope& guard, const std::string& lock_list, const std::string& name, char kind,
                       const std::string& who, int& result) {
  std::vector<std::string> held;
  if (lock_ReadList(guard.Name(), held) != 0) {
    result = -1;
    return 1;
  }
  std::erase(held, std::string());
  // Another process changed the list in between: put back every line but
  // this one.
  const auto own = std::find_if(held.rbegin(), held.rend(),
                                [&](const std::string& l) { return OwnLine(l, name, kind, who); });
  if (own != held.rend()) held.erase(std::next(own).base());
  result = held.empty() ? 0 : lock_RewriteList(lock_list, held);
  return 1;
}

}  // namespace

int lock_Unlock(std::string_view file, char kind, std::string* state_text, std::string_view user) {
  std::string full = FullName(file);
  std::string lock_list = lock_EntryFileName(full, 0);
  std::string storage;
  const std::string& who = EffectiveUser(user, storage);
  GuardScope guard(lock_EntryFileName(full, 1));
  int fast = 0;
  if (UnlockOwnList(full, lock_list, kind, who, guard, fast) == 1) {
    guard.Release();
    lock_StateText("", state_text, fast == 0 ? 4 : 0);
    return fast == 0 ? 0 : -1;
  }
  int taken = guard.Take(sys_MonotonicMs() + kWaitMs);
  if (taken != 0) {
    lock_StateText("", state_text, taken == -2 ? 1 : 0);
    return -1;
  }
  // A line of a process that no longer runs here stands for nobody: it is
  // taken over, as a lock would, before the line of the unlock is looked
  // for and before another holder's line refuses it.
  if (rafcc_Exists(lock_list)) lock_RemoveStaleLines(lock_list, true);
  if (!rafcc_Exists(lock_list)) {
    lock_StateText("", state_text, 4);
    return -2;
  }
  int result = lock_RemoveEntry(full, lock_list, kind, state_text, who);
  guard.Release();
  if (result == 0) {
    lock_StateText("", state_text, 4);
    // Removing the lock of another user is the engine's privilege; it
    // leaves a trace.
    if (who != sys_UserId()) {
      msg_ReportF(MSG_WARNING, "%s: lock of %s removed by %s", NameField(full), who,
                  sys_UserId());
    }
    return 0;
  }
  // A list without a line of this user refuses the unlock: the state says
  // whose lock is there, or that there is none of ours.
  if (result != -2) lock_StateText("", state_text, 0);
  return -1;
}

namespace {

// rafcc_OpenReadNoLink for a look that needs no message: a file without a
// lock list is the usual case of a query, and the open's message (the
// system's text of its error) would be made only to be thrown away.
int OpenListQuietly(SysFile& stream, std::string_view lock_list) {
  const std::string name = rafcc_TrimmedName(lock_list);
  bool not_file = false;
  const int fd = sys_OpenData(name, O_RDONLY | O_NOFOLLOW, 0, DataFile::Regular, not_file);
  if (fd < 0) return -1;
  std::string message;
  return rafcc_FdOpen(name, fd, "rb", stream, message);
}

// The first line of the file's lock list of kind `first`, else the first of
// kind `second` ('\0': none), from one read of the list.
int QueryKinds(std::string_view file, char first, char second, std::string* owner, std::string* line,
               std::string* state_text) {
  std::string full = FullName(file);
  std::string name = NameField(full);
  std::string lock_list = lock_EntryFileName(full, 0);
  SysFile stream;
  if (OpenListQuietly(stream, lock_list) != 0) return 0;
  std::string text;
  std::string other;
  while (rafcc_Read(stream, text) == 0) {
    if (text.empty() || (text[0] != first && (second == '\0' || text[0] != second)) ||
        !cil_SameName(lock_Field(text, 2, nullptr, &name), name)) {
      continue;
    }
    if (text[0] != first) {
      if (other.empty()) other = text;
      continue;
    }
    other = std::move(text);
    break;
  }
  if (other.empty()) return 0;
  if (owner) *owner = lock_Field(other, 0);
  if (line) *line = other;
  lock_StateText(other, state_text, 2);
  return 1;
}

}  // namespace

int lock_Query(std::string_view file, char kind, std::string* owner, std::string* line, std::string* state_text) {
  return QueryKinds(file, kind, '\0', owner, line, state_text);
}

int lock_QueryEither(std::string_view file, char first, char second, std::string* owner, std::string* line) {
  return QueryKinds(file, first, second, owner, line, nullptr);
}
