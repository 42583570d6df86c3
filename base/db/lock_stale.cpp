// Locks left behind by a process that no longer runs: telling them apart
// from the locks of live processes, and removing them.
#include <sys/stat.h>

#include <cstdlib>
#include <set>
#include <vector>

#include "base/db/cil_files.h"
#include "base/db/cil_record.h"
#include "base/db/lock.h"
#include "base/names/path_parts.h"
#include "base/sys/check_round.h"
#include "base/sys/dir_lift.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/file_tests.h"
#include "base/sys/shared_lift.h"
#include "base/sys/sys_path.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

// Splits "<pid>/<host>"; false for any other stamp (a time, empty).
bool ParseStamp(std::string_view stamp, unsigned& pid, std::string_view& host) {
  std::size_t slash = stamp.find('/');
  if (slash == 0 || slash == std::string_view::npos || slash + 1 >= stamp.size()) return false;
  unsigned value = 0;
  for (char c : stamp.substr(0, slash)) {
    if (c < '0' || c > '9' || value > 100000000u) return false;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  pid = value;
  host = stamp.substr(slash + 1);
  return pid != 0;
}

}  // namespace

std::string lock_GuardOfList(std::string_view lock_list) {
  std::string guard(lock_list);
  if (guard.size() >= 4 && guard.compare(guard.size() - 4, 4, ".___") == 0) {
    guard.replace(guard.size() - 3, 3, "$$$");
  } else if (!guard.empty()) {
    guard.back() = '$';
  }
  return guard;
}

std::string lock_ProcessStamp() { return std::to_string(sys_ProcessId()) + "/" + sys_MachineName(); }

int lock_StampIsStale(std::string_view stamp) {
  unsigned pid = 0;
  std::string_view host;
  if (!ParseStamp(stamp, pid, host)) return 0;
  return host == sys_MachineName() && !sys_ProcessRuns(pid) ? 1 : 0;
}

std::string lock_HolderText(std::string_view line) {
  std::string user = lock_Field(line, 0);
  std::string text = user.empty() ? std::string("unknown user") : user;
  unsigned pid = 0;
  std::string_view host;
  std::string stamp = lock_Field(line, 3);
  if (line.find('"') != std::string_view::npos && ParseStamp(stamp, pid, host)) {
    text += " on " + std::string(host) + ", process " + std::to_string(pid);
  }
  return text + ", since " + lock_Field(line, 1);
}

namespace {

// Removes the lines the predicate picks from a list whose guard the caller
// holds, each reported at level 4; a list left empty is deleted. The number
// removed, or -1.
std::string StampOf(const std::string& line) {
  return line.find('"') != std::string::npos ? lock_Field(line, 3) : std::string();
}

template <typename Left>
int RemoveLines(const std::string& list, Left left) {
  std::vector<std::string> lines;
  if (lock_ReadList(list, lines) != 0) return -1;
  std::vector<std::string> kept;
  std::set<unsigned> gone;
  int removed = 0;
  for (const std::string& line : lines) {
    if (line.empty()) continue;
    if (!left(line)) {
      kept.push_back(line);
      continue;
    }
    msg_ReportF(MSG_WARNING, "%s: lock of %s taken over: the process no longer runs", list,
                lock_HolderText(line));
    if (lock_StampIsStale(StampOf(line)) == 1) gone.insert(lock_StampProcess(StampOf(line)));
    ++removed;
  }
  if (removed == 0 && !kept.empty()) return 0;
  if (lock_RewriteList(list, kept) != 0) return -1;
  // The process held the list while it changed the file beside it: what it
  // left of that change goes with its lines.
  for (unsigned pid : gone) lock_CleanAfterProcess(sys_DirectoryOf(list), pid);
  return removed;
}

template <typename Left>
int RemoveUnderGuard(std::string_view lock_list, Left left) {
  std::string list(lock_list);
  GuardScope guard(lock_GuardOfList(list));
  if (guard.Take() != 0) return -1;
  return RemoveLines(list, left);
}

}  // namespace

int lock_RemoveStaleLines(std::string_view lock_list, bool guard_held) {
  auto stale = [](const std::string& line) { return lock_StampIsStale(StampOf(line)) == 1; };
  if (guard_held) return RemoveLines(std::string(lock_list), stale);
  return RemoveUnderGuard(lock_list, stale);
}

int lock_RemoveLeftLines(std::string_view lock_list, std::string_view user, std::string_view kinds,
                         std::string_view stamp) {
  return RemoveUnderGuard(lock_list, [&](const std::string& line) {
    unsigned pid = 0;
    std::string_view host;
    std::string line_stamp = StampOf(line);
    bool names_process = ParseStamp(line_stamp, pid, host);
    return kinds.find(line[0]) != std::string_view::npos && lock_Field(line, 0) == user &&
           (!names_process || line_stamp == stamp);
  });
}

unsigned lock_StampProcess(std::string_view stamp) {
  unsigned pid = 0;
  std::string_view host;
  return ParseStamp(stamp, pid, host) ? pid : 0;
}

namespace {

std::string WithSlash(std::string directory) {
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory;
}

// A product's store directory "r<product>" (its main cil file read-only)
// or the "cil" directory in it: the store keeps both read-only between
// changes. The directories of work versions stay writable.
bool IsStoreDirectory(const std::string& directory) {
  std::string dir = rafcc_StripSeparator(directory);
  std::string name = path_NameAndExtension(dir);
  std::string parent = sys_DirectoryOf(dir);
  if (cil_SameName(name, "cil")) {
    dir = parent;
    name = path_NameAndExtension(dir);
    parent = sys_DirectoryOf(dir);
  }
  if (name.size() < 2 || (name[0] != 'r' && name[0] != 'R')) return false;
  std::string store;
  if (cil_ProductDir(name.substr(1), parent, store) != 0) return false;
  const std::string main = WithSlash(dir) + "cil.cil";
  return cil_SameName(WithSlash(store), WithSlash(dir)) && rafcc_Exists(main) && rafcc_NoWriteAccess(0, main);
}

}  // namespace

bool lock_HoldsLockText(const std::string& path) {
  SysFile stream;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadNoLink(stream, path, message, not_found) != 0) return not_found != 0;
  SilenceScope quiet;
  std::vector<std::string> lines;
  for (std::string line;;) {
    const int read = rafcc_Read(stream, line);
    if (read == -2) break;
    if (read != 0) return false;
    lines.push_back(line);
  }
  return lock_IsLockText(lines) || (lines.size() == 1 && lock_StampProcess(lines.front()) != 0);
}

bool lock_IsOwnLeftover(const std::string& path, const TempNameParts& parts) {
  if (parts.Numbered()) {
    if (sys_IsMarkedTemporary(sys_SpelledPath(path))) return true;
    // Where the file system makes no unnamed file, a guard or a list is
    // written whole into a sibling of that name before it is linked there.
    return lock_IsLockFileName(parts.file) && lock_HoldsLockText(path);
  }
  // A guard moved aside keeps what the guard held; its name is a guard's.
  return !parts.file.empty() && parts.file.back() == '$' && lock_HoldsLockText(path);
}

namespace {

// Whether the command now running has looked through the directory for
// what the process left already: the take-over of its owner file and of
// each of its lock lines there would name the same files again.
bool LookedThroughBefore(const std::string& directory, unsigned pid) {
  static unsigned long long round = 0;
  static std::set<std::pair<std::string, unsigned>> looked;
  const unsigned long long now = sys_CheckRound();
  if (now == 0) return false;
  if (now != round) {
    round = now;
    looked.clear();
  }
  return !looked.emplace(WithSlash(directory), pid).second;
}

}  // namespace

int lock_RemoveTemporariesOf(const char* context, const std::string& directory, unsigned pid) {
  std::vector<std::string> names;
  if (pid == 0 || LookedThroughBefore(directory, pid) || sys_ReadDir(directory, names) != 0) return 0;
  int removed = 0;
  for (const std::string& name : names) {
    TempNameParts parts;
    if (!sys_SplitTempName(name, parts) || parts.pid != pid) continue;
    const std::string path = WithSlash(directory) + name;
    struct stat status {};
    if (sys_Stat(path, status, false) != 0 || !S_ISREG(status.st_mode)) continue;
    // A name alone says nothing: a stored document ("report_2023.1") or a
    // user's file may bear it, and an earlier build's leftover is no
    // different from those.
    if (!lock_IsOwnLeftover(path, parts)) {
      msg_ReportF(MSG_WARNING, "%s: kept %s: named as a file that process %u left, but not known to be one", context,
                  path, pid);
      continue;
    }
    // It may already carry the read-only mode of the store file it was to
    // become, which rafcc_DeleteFile refuses.
    DirectoryLift lift(path);
    rafcc_SetProtection(path, 0, 0);
    if (rafcc_DeleteFile(path, 0) != 0) continue;
    msg_ReportF(MSG_WARNING, "%s: temporary file of process %u removed: %s", context, pid, path);
    ++removed;
  }
  return removed;
}

void lock_CleanAfterProcess(const std::string& directory, unsigned pid) {
  const std::string dir = directory.empty() ? std::string(".") : directory;
  // The notice names the command that took the lock over, as a take-over
  // of an owner file does; outside a command, the lock layer.
  const char* const command = sys_CheckRoundCommand();
  const char* const context = command ? command : "lock";
  lock_RemoveTemporariesOf(context, dir, pid);
  if (!IsStoreDirectory(dir)) return;
  // The process may have lifted the directory (and the store directory
  // above a "cil" directory) for its change.
  std::vector<std::string> protect{dir};
  if (cil_SameName(path_NameAndExtension(rafcc_StripSeparator(dir)), "cil")) {
    protect.push_back(sys_DirectoryOf(rafcc_StripSeparator(dir)));
  }
  for (const std::string& each : protect) {
    int error = 0;
    unsigned mode = sys_FileMode(each, error);
    if (error == 0 && (mode & 0222) != 0 && !sys_LiftInProgress(rafcc_StripSeparator(each)) &&
        rafcc_SetProtection(each, 1, 1) == 0) {
      msg_ReportF(MSG_WARNING, "%s: protection of %s restored", context, each);
    }
  }
}
