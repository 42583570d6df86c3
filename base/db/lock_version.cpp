// Version locks: the lock of "cillock.cil" in a version's work-version
// directory, and the check that no document of the version is locked.
#include <algorithm>
#include <set>
#include <vector>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/db/lock.h"
#include "base/names/path_parts.h"
#include "base/sys/files/file_io.h"
#include "base/sys/file_tests.h"
#include "base/sys/open_record.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

std::string lock_VersionLockFile(std::string_view product, std::string_view version, std::string_view location) {
  std::string directory;
  if (cil_SubDir(product, cil_ConvertPath(location), version, directory) != 0) return {};
  directory += "cillock.cil";
  return directory;
}

int lock_QueryVersion(std::string_view product, std::string_view version, std::string_view location, char kind,
                      std::string* owner, std::string* line, std::string* state_text) {
  std::string file = lock_VersionLockFile(product, version, location);
  if (file.empty()) return 0;
  return lock_Query(file, kind, owner, line, state_text);
}

int lock_LockVersion(char kind, std::string_view product, std::string_view version, std::string_view location,
                     int mode, std::string* state_text) {
  std::string file = lock_VersionLockFile(product, version, location);
  if (file.empty()) {
    lock_StateText("", state_text, 0);
    return -1;
  }
  if (mode == 0) {
    std::string owner;
    std::string line;
    if (!lock_QueryEither(file, 'w', 'D', &owner, &line)) return 0;
    if (owner == sys_UserId()) return 0;
    // The version lock of a release that was killed holds nothing.
    if (lock_StampIsStale(lock_Field(line, 3)) &&
        lock_RemoveStaleLines(lock_EntryFileName(file, 0), false) > 0) {
      return lock_LockVersion(kind, product, version, location, 0, state_text);
    }
    lock_StateText(line, state_text, 2);
    return -2;
  }
  // A version's lock stands for every file of the version: what this
  // command opened of them before counts no more.
  sys_OpenRecordForgetAll();
  // The write lock of a change names its process, like a transient line; a
  // lasting lock outlives its process.
  std::string stamp = lock_ProcessStamp();
  int result = lock_Lock(file, kind, true, state_text, "", "", "", "", kind == 'w' ? &stamp : nullptr);
  if (result != 0 || mode < 0) return result;
  result = lock_CheckVersion(product, version, mode == 2);
  if (result == 0) return 0;
  lock_UnlockVersion(kind, product, version, location, nullptr);
  lock_StateText("", state_text, result == -2 ? 5 : 0);
  return result;
}

int lock_UnlockVersion(char kind, std::string_view product, std::string_view version, std::string_view location,
                       std::string* state_text) {
  std::string file = lock_VersionLockFile(product, version, location);
  if (file.empty()) {
    lock_StateText("", state_text, 0);
    return -1;
  }
  return lock_Unlock(file, kind, state_text);
}

namespace {

void ReportLocked(const std::string& name, const std::string& line) {
  std::string state;
  lock_StateText(line, &state, 2);
  msg_ReportF(MSG_ERROR, "%s: file is %s", name, state);
}

// Opens a lock list that the directory listing showed: 0 open, 1 gone, -1
// it could not be opened. A list that went since lost its last line
// meanwhile (a writer that came and went), unless it went to its guard:
// an unlock moves the list there and, when another process added a line
// in between, writes the other lines back in a new list before it deletes
// the guard. So a list that is not there is looked for once more under
// its guard, where no such change is half done.
int OpenListedList(SysFile& stream, const std::string& lock_list) {
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadNoLink(stream, lock_list, message, not_found) == 0) return 0;
  if (!not_found) return -1;
  GuardScope guard(lock_GuardOfList(lock_list));
  if (guard.Take() != 0) return -1;
  if (rafcc_OpenReadNoLink(stream, lock_list, message, not_found) == 0) return 0;
  return not_found ? 1 : -1;
}

}  // namespace

int lock_CheckVersion(std::string_view product, std::string_view version, bool ignore_lasting) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.FindProduct(product, true) != 0) return -1;
  bool found = false;
  while (cursor.NextNamedVersion() == 0) {
    if (cursor.Version().MatchesVersion(version)) {
      found = true;
      break;
    }
  }
  if (!found) return -1;

  std::string directory;
  if (cil_SubDir(cursor.ProductEntry().ProductName(), cursor.ProductLocation(), cursor.Version().VersionLine(),
                 directory) != 0) {
    return -1;
  }
  std::vector<std::string> names;
  const bool listed = sys_ReadDir(directory, names) == 0;
  std::sort(names.begin(), names.end());
  // The lock lists the version's own files have: each is read as one,
  // whatever it holds. Another file under a lock list's name is read as one
  // only when it holds lock lines; any other is a user's, no lock. Which of
  // the folder's lists are the version's own is told by the walk over the
  // version's entries below, and only for lists the folder holds: a folder
  // without lock lists of documents (nothing locked) costs no look at a
  // document's name.
  std::set<std::string> own_lists;
  std::set<std::string> document_lists;
  const std::string list_of_list = cil_FoldName(lock_EntryFileName("cil.cil", 0));
  const std::string list_of_lock = cil_FoldName(lock_EntryFileName("cillock.cil", 0));
  for (const std::string& entry : names) {
    if (!lock_MatchesPattern(entry)) continue;
    std::string folded = cil_FoldName(entry);
    if (folded == list_of_list || folded == list_of_lock) own_lists.insert(std::move(folded));
    else document_lists.insert(std::move(folded));
  }
  // Documents without a stored copy (and entries without the override
  // flag) are the ones a lock in the work directory can hold.
  std::set<std::string> documents;
  int next = 0;
  while ((next = cursor.NextEntry()) == 0) {
    const CilRecord& entry = cursor.Entry();
    if (entry.DocFileNumber().empty()) documents.insert(cil_FoldName(entry.DocName()));
    if (!document_lists.empty() && entry.IsDocVersion()) {
      std::string list = cil_FoldName(lock_EntryFileName(entry.DocName(), 0));
      if (document_lists.count(list) != 0) own_lists.insert(std::move(list));
    }
  }
  // A list that could not be read to its end (reported) names not all the
  // documents a lock may hold.
  if (next == -1) return -1;
  if (!listed) return 0;

  bool locked = false;
  for (const std::string& entry : names) {
    if (!lock_MatchesPattern(entry)) continue;
    std::string lock_list = path_Join(directory, entry);
    int error = 0;
    if (rafcc_IsDir(lock_list, error)) continue;
    const bool own_list = own_lists.count(cil_FoldName(entry)) != 0;
    SysFile stream;
    const int opened = OpenListedList(stream, lock_list);
    if (opened == 1) continue;
    bool readable = opened == 0;
    std::vector<std::string> lines;
    for (std::string line; readable;) {
      const int result = rafcc_Read(stream, line);
      if (result == -2) break;
      if (result != 0) readable = false;
      else lines.push_back(line);
    }
    if (stream) stream.Close();
    if (!own_list && readable && !lock_IsLockText(lines)) continue;
    // A line that is no lock line may stand for a lock all the same: the
    // list counts as one, named with the line.
    bool damaged = false;
    for (std::size_t at = 0; readable && !damaged && at < lines.size(); ++at) {
      const std::string fault = lines[at].empty() ? std::string() : lock_LineFault(lines[at]);
      if (fault.empty()) continue;
      msg_Report(lock_DamagedMessage(lock_list, at + 1, lines[at], fault), MSG_ERROR);
      damaged = true;
      locked = true;
    }
    if (damaged) continue;
    // Lines of a process that no longer runs hold nothing: they are taken
    // over once the list is read, and count only when they stay.
    std::vector<std::string> stale;
    for (const std::string& line : lines) {
      if (!readable) break;
      if (line.empty()) continue;
      if (ignore_lasting && line[0] == 'D') continue;
      bool old = false;
      std::string name = lock_Field(line, 2, &old, &entry);
      if (!old && documents.count(cil_FoldName(name)) == 0) continue;
      if (!old && lock_StampIsStale(lock_Field(line, 3)) == 1) {
        stale.push_back(line);
        continue;
      }
      ReportLocked(name, line);
      locked = true;
    }
    if (readable && !stale.empty() && lock_RemoveStaleLines(lock_list, false) <= 0) {
      for (const std::string& left : stale) ReportLocked(lock_Field(left, 2), left);
      locked = true;
    }
    if (!readable) {
      // A list that cannot be read may hold locks: it counts as one.
      std::string shown = entry;
      shown.back() = '?';
      std::string state;
      lock_StateText("", &state, 0);
      msg_ReportF(MSG_ERROR, "%s: file is %s", shown, state);
      locked = true;
    }
  }
  return locked ? -2 : 0;
}

namespace {

std::string WithSlash(std::string_view directory) {
  std::string text(directory);
  if (!text.empty() && text.back() != '/' && text.back() != '\\') text += '/';
  return text;
}

// A line that stands for a write of another process still at work: a
// transient line whose stamp names a live process, or another host's.
bool OtherWriterLine(std::string_view line, const std::string& own_stamp) {
  if (line.empty() || line[0] != 'd') return false;
  const std::string stamp = lock_Field(line, 3);
  return stamp != own_stamp && lock_StampIsStale(stamp) != 1;
}

// True when a lock list in the directory holds such a line.
bool DirectoryHasWriters(const std::string& directory, const std::string& own_stamp) {
  std::vector<std::string> names;
  if (sys_ReadDir(directory, names) != 0) return false;
  for (const std::string& entry : names) {
    if (!lock_MatchesPattern(entry)) continue;
    std::vector<std::string> lines;
    {
      // A list that went between the look and the read holds nothing.
      SilenceScope quiet;
      if (lock_ReadList(directory + entry, lines) != 0) continue;
    }
    // A writer's line names its process in the stamp of a quoted line: a
    // file of other lines under a list's name is someone's text (and a
    // damaged list of the version's is lock_CheckVersion's to refuse).
    if (!lock_IsLockText(lines)) continue;
    for (const std::string& line : lines)
      if (OtherWriterLine(line, own_stamp)) return true;
  }
  return false;
}

}  // namespace

int lock_VersionInChange(std::string_view version_directory, std::string* line) {
  std::string found;
  if (lock_Query(WithSlash(version_directory) + "cillock.cil", 'w', nullptr, &found, nullptr) != 1) return 0;
  const std::string stamp = lock_Field(found, 3);
  // A lock without a stamp was taken by hand and outlives any process; one
  // of this process is the change itself writing its own files.
  if (stamp.empty() || stamp == lock_ProcessStamp() || lock_StampIsStale(stamp) == 1) return 0;
  if (line) *line = found;
  return 1;
}

int lock_WaitForWriters(std::string_view version_directory, std::string* state_text) {
  // The writers waited for may change the version's files until they go.
  sys_OpenRecordForgetAll();
  const std::string directory = WithSlash(version_directory);
  const std::string own = lock_ProcessStamp();
  const std::int64_t deadline = sys_MonotonicMs() + 2000;
  for (;;) {
    if (!DirectoryHasWriters(directory, own) && !DirectoryHasWriters(directory + "cil/", own)) return 0;
    if (sys_MonotonicMs() >= deadline) break;
    sys_SleepMs(10);
  }
  lock_StateText("", state_text, 1);
  return -1;
}
