#include "engine/change/lock_list.h"

#include <algorithm>
#include <optional>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/names/path_names.h"
#include "base/sys/dir_lift.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_time.h"
#include "base/text/held_reports.h"
#include "base/text/message.h"
#include "engine/cil/product_checks.h"
#include "engine/store/store_dirs.h"

namespace {

bool IsMainFileKey(const std::string& key) { return !key.empty() && key.back() == '#'; }

// A refused lock names the file and who holds it, so that the user knows
// whom to ask or which process to look for.
void ReportRefusal(const char* context, const std::string& file, const std::string& state, bool state_first) {
  // A lock that could not be written where the store belongs to another
  // account is no state of the file's lock: whose the store is says why.
  std::string free;
  lock_StateText("", &free, 0);
  if (state == free) {
    const std::string directory = sys_DirectoryOf(file);
    std::string owner;
    if (rafcc_NoWriteAccess(1, file) && rafcc_FileOwner(directory, owner) == 0 && owner != sys_UserId()) {
      msg_ReportF(MSG_ERROR, "%s: %s: can not lock: %s belongs to %s", context, file, directory,
                  owner);
      return;
    }
  }
  if (state_first) {
    msg_ReportF(MSG_ERROR, "%s: file is %s: %s", context, state, file);
  } else {
    msg_ReportF(MSG_ERROR, "%s: %s: File is %s", context, file, state);
  }
  std::string line;
  if (lock_Query(file, 'd', nullptr, &line) == 1) {
    msg_ReportF(MSG_ERROR, "%s: %s: held by %s", context, file, lock_HolderText(line));
  }
}

}  // namespace

LockList::~LockList() {
  if (!keys_.empty()) UnlockAll("unlock");
}

int LockList::LockFile(const char* context, const std::string& file, bool report,
                       std::string_view product, std::string_view version,
                       std::string_view location) {
  if (std::binary_search(keys_.begin(), keys_.end(), file)) return 0;
  std::string state;
  if (lock_Lock(file, 'd', 1, &state, product, version, location, {}, nullptr) != 0) {
    if (report) ReportRefusal(context, file, state, state_first_);
    return -1;
  }
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), file), file);
  return 0;
}

int LockList::LockCil(std::string_view product, const char* context,
                      std::optional<std::string_view> version, bool report) {
  if (product.empty()) return LockCilFile(cil_BaseFileName(), false, {}, {}, {}, context, report);
  CilCursor cursor;
  cursor.SetFollowPaths(version && *version == "#default" ? 1 : 0);
  if (cmd_FindProduct(context, product, cursor, false) != 0) return -1;
  const std::string location = cil_ConvertPath(cursor.ProductEntry().ProductLocation());
  const std::string default_version(cursor.ProductEntry().ProductVersion());
  return LockVersionCil(product, location, default_version, cursor, context, version, report);
}

int LockList::LockCil(const CilLocation& place, const char* context,
                      std::optional<std::string_view> version, bool report) {
  CilCursor cursor;
  const unsigned long long damaged = cil_DamagedLists();
  if (cursor.AtProductEntry(place.entry) != 0) {
    // A damaged list has been reported; the product is not unknown.
    if (cil_DamagedLists() == damaged) msg_ReportF(MSG_ERROR, "%s: unknown product: %s", context, place.name);
    return -1;
  }
  const std::string default_version(cursor.ProductEntry().ProductVersion());
  return LockVersionCil(place.name, place.directory, default_version, cursor, context, version, report);
}

int LockList::LockVersionCil(std::string_view product, const std::string& location,
                             std::string_view default_version, CilCursor& cursor, const char* context,
                             std::optional<std::string_view> version, bool report) {
  std::string file;
  std::string version_name;
  bool work_file = false;
  if (version) {
    version_name = *version == "#default" ? std::string(default_version) : std::string(*version);
    const unsigned long long damaged = cil_DamagedLists();
    if (cmd_FindVersion("#", version_name, cursor) != 0) {
      // A damaged list has been reported; the version is not unknown.
      if (cil_DamagedLists() == damaged) {
        msg_ReportF(MSG_ERROR, "%s: unknown version: (%s;%s)", context, std::string(product),
                    version_name);
      }
      return -1;
    }
    version_name = std::string(cursor.Version().VersionName());
    if (cursor.Version().IsWorkVersion()) {
      work_file = true;
      if (cil_SubDirFile(product, location, cursor.Version().VersionLine(), file) != 0) return -1;
    }
  }
  if (!work_file && cil_ProductCilFile(product, location, file) != 0) return -1;
  return LockCilFile(file, !work_file, product, version_name, location, context, report);
}

int LockList::LockCilFile(const std::string& file, bool main_file, std::string_view product,
                          std::string_view version_name, std::string_view location, const char* context,
                          bool report) {
  const bool work_file = !product.empty() && !main_file;
  int error = 0;
  const std::string full = path_FullShortName(file, "", error);
  if (error != 0 || full.empty()) return -1;
  const std::string key = main_file ? full + "#" : full;
  if (std::binary_search(keys_.begin(), keys_.end(), key)) return 0;

  // The lock list lies beside the main file, in the product's
  // write-protected store directory: lift it for the lock entry only. The
  // lists of other files lie in directories that stay writable.
  std::optional<ProductDirectory> directory;
  if (main_file) {
    directory.emplace(product, path_SelectParts(full, PATH_DRIVE | PATH_DIRECTORY), context);
    if (directory->LiftProtection() != 0) {
      msg_ReportF(MSG_ERROR, "%s: Locking failed for %s %s", context, std::string(product),
                  std::string(version_name));
      return -1;
    }
  }
  std::string state;
  const int rc = work_file ? lock_Lock(full, 'd', 1, &state, product, version_name, location, {},
                                       nullptr)
                           : lock_Lock(full, 'd', 1, &state, {}, {}, {}, {}, nullptr);
  if (rc != 0) {
    if (report) ReportRefusal(context, full, state, state_first_);
    return -1;
  }
  keys_.insert(std::upper_bound(keys_.begin(), keys_.end(), key), key);
  return 0;
}

namespace {

// Removes our transient line; false (reported) when it could not be. A
// refusal counts only while a transient line for the file is still there:
// a line already gone (its list went with a removed version directory)
// blocks nobody. What the unlock said of the files of a directory that went
// meanwhile (a release took it) is no news either.
bool UnlockEntry(const char* context, const std::string& file) {
  HeldReports held;
  std::string state;
  const bool done = lock_Unlock(file, 'd', &state, {}) != -1 || lock_Query(file, 'd') == 0;
  int error = 0;
  if (done && held.Any() && rafcc_IsDir(sys_DirectoryOf(file), error) != 1) {
    held.Drop();
    return true;
  }
  held.Pass();
  if (done) return true;
  msg_ReportF(MSG_ERROR, "%s: %s: can not unlock: %s", context, file, state);
  return false;
}

}  // namespace

int LockList::Unlock(const char* context, const std::string& key) {
  if (!IsMainFileKey(key)) return UnlockEntry(context, key) ? 0 : -1;
  int rc = 0;
  const std::string file = key.substr(0, key.size() - 1);
  ProductDirectory directory("", path_SelectParts(file, PATH_DRIVE | PATH_DIRECTORY), context);
  // A directory that stays protected is reported; the unlock is still
  // tried, since a lock entry left behind blocks every user.
  if (directory.LiftProtection() != 0) rc = -1;
  if (!UnlockEntry(context, file)) rc = -1;
  if (directory.RestoreProtection() != 0) rc = -1;
  return rc;
}

int LockList::UnlockAll(const char* context) {
  int rc = 0;
  // Every entry is tried, whatever happened to the ones before it.
  std::vector<std::string> keys = std::move(keys_);
  keys_.clear();
  for (const std::string& key : keys) {
    if (Unlock(context, key) != 0) rc = -1;
  }
  return rc;
}
