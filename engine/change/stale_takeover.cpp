#include "engine/change/stale_takeover.h"

#include <set>
#include <vector>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/sys/dir_lift.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/file_tests.h"
#include "base/sys/shared_lift.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

std::string WithSlash(std::string directory) {
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory;
}

// A temporary file of the dead process: it may already carry the read-only
// mode of the store file it was to become, which rafcc_DeleteFile refuses.
int RemoveTemporary(const std::string& path) {
  DirectoryLift lift(path);
  rafcc_SetProtection(path, 0, 0);
  return rafcc_DeleteFile(path, 0);
}

// Whether the file holds the line the owner file of `user`'s process `pid`
// of this host holds: what that process wrote into the owner file's sibling
// before it linked it under the owner file's name.
bool HoldsOwnerLine(const std::string& path, const std::string& user, unsigned pid) {
  SysFile stream;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadNoLink(stream, path, message, not_found) != 0) return false;
  SilenceScope quiet;
  std::string line;
  if (rafcc_Read(stream, line) != 0) return false;
  return line.starts_with(user + "/" + std::to_string(pid) + "/" + sys_MachineName() + "/");
}

std::vector<std::string> ProductDirectories(std::string_view product, const std::string& location) {
  std::vector<std::string> directories;
  std::string store;
  if (cil_ProductDir(product, location, store) != 0) return directories;
  store = WithSlash(store);
  directories.push_back(store);
  directories.push_back(store + "cil/");
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  SilenceScope quiet;
  if (cursor.FindProduct(product, true) != 0) return directories;
  // Every line's directory: a release killed after its cil was written
  // leaves its version lock in the directory of a line that has no work
  // version any more.
  std::set<std::string> lines;
  while (cursor.NextNamedVersion() == 0) {
    std::string work;
    if (cursor.Version().VersionLine().empty() ||
        cil_SubDir(product, location, cursor.Version().VersionLine(), work) != 0 || !lines.insert(work).second) {
      continue;
    }
    directories.push_back(WithSlash(work));
    directories.push_back(WithSlash(work) + "cil/");
  }
  return directories;
}

void CleanDirectory(const char* context, const std::string& directory, const std::string& user, unsigned pid) {
  lock_RemoveTemporariesOf(context, directory, pid);
  std::vector<std::string> names;
  if (sys_ReadDir(directory, names) != 0) return;
  const std::string stamp = std::to_string(pid) + "/" + sys_MachineName();
  for (const std::string& name : names) {
    const std::string path = directory + name;
    int error = 0;
    if (rafcc_IsDir(path, error) == 1 || rafcc_IsLink(path)) continue;
    if (name.back() == '$') {
      lock_RemoveStaleGuard(path);
      continue;
    }
    if (!lock_MatchesPattern(name)) continue;
    // The version lock lies in "cillock.ci_"; elsewhere a write lock is a
    // user's, not a change's.
    const bool version_lock = cil_SameName(name, "cillock.ci_");
    lock_RemoveLeftLines(path, user, version_lock ? "dw" : "d", stamp);
  }
}

// True when a name in the directory stands for a process of this host that
// still runs, or for one of another host: a guard or a lock line with its
// stamp, a temporary file "<name>_<pid>.<n>".
bool HasLiveHolder(const std::string& directory) {
  // A lift that a live process shares holds the directory writable.
  if (sys_LiftInProgress(rafcc_StripSeparator(directory))) return true;
  std::vector<std::string> names;
  if (sys_ReadDir(directory, names) != 0) return true;
  for (const std::string& name : names) {
    const bool guard = !name.empty() && name.back() == '$';
    if (guard || lock_MatchesPattern(name)) {
      std::vector<std::string> lines;
      {
        SilenceScope quiet;
        // One that cannot be read may be held: it counts as a holder.
        if (lock_ReadList(directory + name, lines) != 0) return true;
      }
      for (const std::string& line : lines) {
        // A guard holds a bare stamp or a lock line; a lasting lock holds
        // nothing of a process.
        const std::string stamp = line.find('"') == std::string::npos ? line : lock_Field(line, 3);
        if (!stamp.empty() && lock_StampIsStale(stamp) != 1 && (guard || line[0] == 'd' || line[0] == 'w'))
          return true;
      }
      continue;
    }
    TempNameParts temporary;
    if (!sys_SplitTempName(name, temporary)) continue;
    if (lock_StampIsStale(std::to_string(temporary.pid) + "/" + sys_MachineName()) != 1) return true;
  }
  return false;
}

}  // namespace

void cmd_RestoreLeftProtection(const char* context, std::string_view product, const std::string& location) {
  std::string store;
  if (cil_ProductDir(product, location, store) != 0) return;
  store = WithSlash(store);
  // The "cil" directory first: a lift of it lifts the store directory above.
  for (const std::string& directory : {store + "cil/", store}) {
    int error = 0;
    const unsigned mode = sys_FileMode(directory, error);
    if (error != 0 || mode == 0 || (mode & 0222) == 0 || HasLiveHolder(directory)) continue;
    if (rafcc_SetProtection(directory, 1, 1) == 0)
      msg_ReportF(MSG_WARNING, "%s: protection of %s restored", context, directory);
  }
}

void cmd_CleanAfterProcess(const char* context, std::string_view product, const std::string& location,
                           const std::string& user, unsigned pid) {
  // The owner file's own temporary file lies beside it, where the file
  // system makes no unnamed file.
  std::vector<std::string> names;
  const std::string owner_file = std::string(product) + ".lck";
  if (sys_ReadDir(location, names) == 0) {
    for (const std::string& name : names) {
      TempNameParts temporary;
      if (!sys_SplitTempName(name, temporary) || temporary.file != owner_file || temporary.pid != pid) continue;
      const std::string path = WithSlash(location) + name;
      if (HoldsOwnerLine(path, user, pid)) {
        RemoveTemporary(path);
      } else {
        msg_ReportF(MSG_WARNING, "%s: kept %s: named as a file that process %u left, but not known to be one",
                    context, path, pid);
      }
    }
  }
  std::vector<std::string> directories = ProductDirectories(product, location);
  for (const std::string& directory : directories) {
    if (rafcc_Exists(directory)) CleanDirectory(context, directory, user, pid);
  }
  // The store directory and its attribute directory are read-only between
  // changes; the killed process may have had them lifted.
  for (std::size_t i = 0; i < 2 && i < directories.size(); ++i) {
    int error = 0;
    unsigned mode = sys_FileMode(directories[i], error);
    if (error == 0 && mode != 0 && (mode & 0222) != 0 && !sys_LiftInProgress(rafcc_StripSeparator(directories[i])) &&
        rafcc_SetProtection(directories[i], 1, 1) == 0) {
      msg_ReportF(MSG_WARNING, "%s: protection of %s restored", context, directories[i]);
    }
  }
}
