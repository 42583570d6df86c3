#include "engine/store/store_dirs.h"

#include <sys/stat.h>

#include <algorithm>
#include <set>

#include "base/db/cil_cursor.h"
#include "base/doc/doc_handle.h"
#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/db/lock.h"
#include "base/names/path_parts.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/temp_names.h"
#include "base/sys/proc/sys_process.h"
#include "base/sys/file_tests.h"
#include "base/sys/shared_lift.h"
#include "base/sys/sys_path.h"
#include "base/sys/sys_time.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

const char* ActionWords(int action) {
  switch (action) {
    case FILE_ACTION_MAKE_DIRECTORY:
    case FILE_ACTION_MAKE_OPEN_DIRECTORY:
      return "create directory";
    case FILE_ACTION_DELETE:
      return "delete";
    default:
      return "set protection for";
  }
}

std::string WithSeparator(std::string text) {
  if (!text.empty() && !path_IsSeparator(text.back())) text += '/';
  return text;
}

// The converted location of a product in the product base; "" when unknown.
std::string LookUpLocation(std::string_view product) {
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  SilenceScope quiet;
  if (cursor.FindProduct(product, false) != 0) return {};
  return cil_ConvertPath(cursor.ProductEntry().ProductLocation());
}

// Looks the product's location up (into `location`) and builds a directory
// under it with `build`; "" when the product or the name is not usable.
template <typename Build>
std::string DirectoryAtLocation(std::string_view product, std::string& location, Build build) {
  location = LookUpLocation(product);
  if (location.empty()) return {};
  location = WithSeparator(location);
  std::string dir;
  return build(dir) == 0 ? WithSeparator(dir) : std::string();
}

}  // namespace

int cmd_FileAction(const char* context, std::string_view path, int action) {
  int rc = 0;
  switch (action) {
    case FILE_ACTION_WRITABLE:
    case FILE_ACTION_READ_ONLY:
      rc = rafcc_SetProtection(path, action, 0);
      break;
    case FILE_ACTION_MAKE_DIRECTORY:
      rc = rafcc_MakeDir(path) == 0 ? -1 : 0;
      break;
    case FILE_ACTION_DELETE:
      rc = rafcc_DeleteFile(path, 0);
      break;
    case FILE_ACTION_DIRECTORY_WRITABLE:
    case FILE_ACTION_DIRECTORY_READ_ONLY:
      rc = rafcc_SetProtection(path, action - FILE_ACTION_DIRECTORY_WRITABLE, 1);
      break;
    case FILE_ACTION_MAKE_OPEN_DIRECTORY: {
      const int made = rafcc_MakeDir(path);
      if (made == 0) {
        rc = -1;
      } else if (made == 1) {
        rc = rafcc_SetProtection(path, 3, 1);
      }
      break;
    }
    default:
      return 0;
  }
  if (rc != 0) {
    msg_ReportF(MSG_ERROR, "%s: can not %s: %s", context, ActionWords(action),
                std::string(path));
  }
  return rc;
}

// --- ProductDirectory -------------------------------------------------------

ProductDirectory::ProductDirectory(std::string_view product, std::string_view directory,
                                   const char* context)
    : product_(product), context_(context ? context : "") {
  if (!directory.empty()) {
    directory_ = WithSeparator(std::string(directory));
    return;
  }
  directory_ = DirectoryAtLocation(product, location_, [&](std::string& dir) {
    return cil_ProductDir(product, location_, dir);
  });
}

ProductDirectory::ProductDirectory(const CilLocation& place, const char* context)
    : product_(place.name), location_(WithSeparator(place.directory)), context_(context ? context : "") {
  std::string dir;
  if (!place.directory.empty() && cil_ProductDir(place.name, location_, dir) == 0) directory_ = WithSeparator(dir);
}

ProductDirectory::~ProductDirectory() { RestoreProtection(); }

int ProductDirectory::LiftProtection() {
  if (directory_.empty()) return -1;
  if (lifted_) return 0;
  lifted_ = true;
  return cmd_FileAction(context_.c_str(), directory_, FILE_ACTION_DIRECTORY_WRITABLE);
}

int ProductDirectory::RestoreProtection() {
  if (directory_.empty()) return -1;
  if (!lifted_) return 0;
  lifted_ = false;
  return cmd_FileAction(context_.c_str(), directory_, FILE_ACTION_DIRECTORY_READ_ONLY);
}

int ProductDirectory::Remove() {
  if (directory_.empty()) return -1;
  if (!lifted_) return 0;
  if (rafcc_RemoveDir(directory_) != 1) return -1;
  // Gone with the directory: there is nothing left to restore.
  lifted_ = false;
  sys_DropDirectoryLift(rafcc_StripSeparator(directory_));
  return 0;
}

void ProductDirectory::Forget() {
  if (directory_.empty() || !lifted_) return;
  lifted_ = false;
  sys_DropDirectoryLift(rafcc_StripSeparator(directory_));
}

// --- VersionDirectory -------------------------------------------------------

VersionDirectory::VersionDirectory(std::string_view product, std::string_view version,
                                   std::string_view directory, const char* context)
    : product_(product), version_(version), context_(context ? context : "") {
  if (!directory.empty()) {
    directory_ = WithSeparator(std::string(directory));
    return;
  }
  directory_ = DirectoryAtLocation(product, location_, [&](std::string& dir) {
    return cil_SubDir(product, location_, version, dir);
  });
}

VersionDirectory::VersionDirectory(const CilLocation& place, std::string_view version, const char* context)
    : product_(place.name),
      version_(version),
      location_(WithSeparator(place.directory)),
      context_(context ? context : "") {
  std::string dir;
  if (!place.directory.empty() && cil_SubDir(place.name, location_, version, dir) == 0) {
    directory_ = WithSeparator(dir);
  }
}

int VersionDirectory::Create() {
  if (directory_.empty()) return -1;
  const int made = rafcc_MakeDir(directory_);
  if (made == 0) return -1;
  made_ = made == 1;
  if (made == 1) return rafcc_SetProtection(directory_, 3, 1);
  return 0;
}

namespace {

// Whether the directory holds nothing but files of the lock layer.
bool HoldsOnlyLockFiles(const std::string& directory) {
  std::vector<std::string> names;
  if (sys_ReadDir(directory, names) != 0) return false;
  for (const std::string& name : names) {
    int error = 0;
    if (!lock_IsLockFileName(name) || rafcc_IsDir(directory + name, error) != 0) return false;
  }
  return true;
}

}  // namespace

int VersionDirectory::Remove() {
  if (directory_.empty()) return -1;
  // A writer that came as the version's files went finds the version gone
  // and gives up, but its lock list or guard may stand here for a moment
  // after the files were deleted: the directory goes once they have. A
  // waiter for such a writer gives up when the lock layer's waiters do.
  const std::int64_t deadline = sys_MonotonicMs() + 2000;
  while (rafcc_RemoveDir(directory_) != 1) {
    if (sys_MonotonicMs() >= deadline || !HoldsOnlyLockFiles(directory_)) return -1;
    sys_SleepMs(10);
  }
  return 0;
}

// --- NewStoreFiles ----------------------------------------------------------

NewStoreFiles::NewStoreFiles(const CilLocation& place, const char* context)
    : product_(place.name), location_(place.directory), context_(context ? context : "") {}

NewStoreFiles::~NewStoreFiles() {
  if (kept_ || paths_.empty()) return;
  CilLocation place;
  place.name = product_;
  place.directory = location_;
  ProductDirectory store(place, context_.c_str());
  store.LiftProtection();
  for (const std::string& path : paths_) {
    StoreFile file(path, context_.c_str());
    file.Delete();
  }
}

// --- StoreFile --------------------------------------------------------------

StoreFile::StoreFile(std::string_view name, const char* context)
    : context_(context ? context : "") {
  handle_ = doc_Open(name);
  if (!handle_) {
    msg_ReportF(MSG_ERROR, "%s: illegal file name: %s", context_,
                std::string(name));
    return;
  }
  if (handle_->GetPath(path_) != 0) {
    path_.clear();
    handle_.reset();
  }
}

StoreFile::~StoreFile() { RestoreProtection(); }

int StoreFile::Exists() const { return rafcc_Exists(path_); }
int StoreFile::IsAccessible() const { return rafcc_IsAccessible(path_); }

int StoreFile::LiftProtection() {
  if (path_.empty()) return -1;
  if (lifted_) return 0;
  lifted_ = true;
  if (Exists() && IsAccessible()) return cmd_FileAction(context_.c_str(), path_, FILE_ACTION_WRITABLE);
  return 0;
}

int StoreFile::RestoreProtection() {
  if (path_.empty()) return -1;
  if (!lifted_) return 0;
  lifted_ = false;
  if (Exists() && IsAccessible()) return cmd_FileAction(context_.c_str(), path_, FILE_ACTION_READ_ONLY);
  return 0;
}

int StoreFile::Delete() {
  if (path_.empty()) return -1;
  // A file goes whatever its protection, and removing a name asks only its
  // directory: the name as spelled is removed without a look first. Only
  // when that fails (another case of the name, a directory, a missing file)
  // does the look below decide.
  if (rafcc_RemoveSpelled(path_) == 0) return 0;
  // One look at the file: a missing one is deleted already, and only a
  // write-protected one needs its protection lifted (the delete refuses it).
  struct stat status {};
  // A writable file (not a link) goes on what this one look said.
  if (sys_Stat(path_, status, false) == 0 && S_ISREG(status.st_mode) &&
      (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
    const int rc = rafcc_DeleteSeen(path_, status);
    if (rc != 0) msg_ReportF(MSG_ERROR, "%s: can not %s: %s", context_, ActionWords(3), path_);
    return rc;
  }
  if (sys_Stat(path_, status) != 0) return 0;
  if ((status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
    lifted_ = true;
    const int lifted = cmd_FileAction(context_.c_str(), path_, FILE_ACTION_WRITABLE);
    if (lifted != 0) return lifted;
  }
  const int rc = cmd_FileAction(context_.c_str(), path_, FILE_ACTION_DELETE);
  if (rc != 0) {
    RestoreProtection();
    return rc;
  }
  lifted_ = false;
  return 0;
}

// --- Listings ---------------------------------------------------------------

int cmd_DeleteDirectoryFiles(std::string_view directory, const char* context) {
  std::vector<std::string> names;
  if (sys_ReadDir(directory, names) != 0) {
    msg_ReportF(MSG_ERROR, "%s: directory not found: %s", context,
                std::string(directory));
    return 0;
  }
  const std::string dir = WithSeparator(std::string(directory));
  for (const std::string& name : names) {
    int error = 0;
    if (rafcc_IsDir(dir + name, error) == 1) continue;
    StoreFile file(dir + name, context);
    file.Delete();
  }
  return 0;
}

namespace {

// A file a process of this host left beside the version's files when it
// was killed (a save of the version's list, a lock list being rewritten, a
// guard moved aside), known to be that process's own by its mark or, for
// the guard, by what it holds. A file only named so is a user's, or an
// earlier build's that nothing tells from one: it stays, and is named.
bool IsLeftTemporary(const std::string& path, const TempNameParts& parts) {
  if (parts.pid == sys_ProcessId() || sys_ProcessRuns(parts.pid)) return false;
  return lock_IsOwnLeftover(path, parts);
}

// Whether a regular file of the work folder is one the version itself keeps
// there (its documents' working files aside, which the caller deletes on
// their own): its list, what a killed process left, and the lock layer's
// files of the version's files. A file under a lock file's name that the
// version's files do not have is the lock layer's only when it holds what
// that layer writes. A name the version lists is its document's, whatever
// it looks like.
bool IsVersionFile(const std::string& name, const std::string& path, const std::set<std::string>& lock_names,
                   const std::set<std::string>& document_names) {
  if (name == "cil.cil") return true;
  // The version is locked through the list beside this name; no lock is
  // written into the file of the name itself.
  if (name == "cillock.cil") return lock_IsLockFile(path) == 1;
  TempNameParts parts;
  if (sys_SplitTempName(name, parts)) {
    return document_names.count(cil_FoldName(name)) == 0 && IsLeftTemporary(path, parts);
  }
  if (!lock_IsLockFileName(name)) return false;
  return lock_names.count(cil_FoldName(name)) != 0 || lock_HoldsLockText(path);
}

}  // namespace

int cmd_DeleteVersionFiles(std::string_view directory, const std::vector<std::string>& documents,
                           const char* context, std::vector<std::string>& kept) {
  std::vector<std::string> names;
  if (sys_ReadDir(directory, names) != 0) {
    msg_ReportF(MSG_ERROR, "%s: directory not found: %s", context, std::string(directory));
    return 0;
  }
  // The lock lists and guards of the version's own files, of those the
  // folder holds: only a folder that holds lock files of documents (left by
  // a killed command; an unlock takes a list away with its last line) or
  // files of a temporary file's shape has the documents' names looked at.
  std::set<std::string> lock_names;
  std::set<std::string> listed;       // lock files the folder holds, by the name each locks
  std::set<std::string> temp_shaped;  // names of a temporary file's shape the folder holds
  for (const std::string& name : names) {
    TempNameParts parts;
    const bool split = sys_SplitTempName(name, parts);
    if (split) temp_shaped.insert(cil_FoldName(name));
    if (!lock_IsLockFileName(name)) continue;
    listed.insert(cil_FoldName(split ? parts.file : std::string_view(name)));
  }
  // Of the names of a temporary file's shape, those of the version's own
  // documents (report_2023.1 is a stored document, never a leftover).
  std::set<std::string> document_names;
  const auto add = [&lock_names, &listed, &temp_shaped, &document_names](std::string_view file, bool document) {
    const std::string_view last = file.substr(file.find_last_of('/') + 1);
    for (int which : {0, 1}) {
      std::string lock_name = cil_FoldName(lock_EntryFileName(last, which));
      if (listed.erase(lock_name) != 0) lock_names.insert(std::move(lock_name));
    }
    if (!document || temp_shaped.empty()) return;
    auto shaped = temp_shaped.find(cil_FoldName(last));
    if (shaped != temp_shaped.end()) document_names.insert(temp_shaped.extract(shaped));
  };
  add("cil.cil", false);
  add("cillock.cil", false);
  for (auto document = documents.begin();
       (!listed.empty() || !temp_shaped.empty()) && document != documents.end(); ++document) {
    add(*document, true);
  }
  // Named in one order whatever order the file system keeps.
  std::sort(names.begin(), names.end());
  const std::string dir = WithSeparator(std::string(directory));
  for (const std::string& name : names) {
    const std::string path = dir + name;
    struct stat status {};
    if (sys_Stat(path, status, false) != 0) continue;  // gone meanwhile
    // Only a regular file can be the system's: a FIFO or a link that bears
    // one of its names was put there by someone else.
    if (S_ISREG(status.st_mode) && IsVersionFile(name, path, lock_names, document_names)) {
      StoreFile file(path, context);
      if (file.Delete() == 0) continue;
    }
    kept.push_back(S_ISDIR(status.st_mode) ? path + "/" : path);
  }
  return 0;
}

void cmd_ListProductDirectories(std::string_view root, std::vector<std::string>& names) {
  names.clear();
  if (root.empty()) return;
  const std::string dir = WithSeparator(std::string(root));
  std::vector<std::string> entries;
  if (sys_ReadDir(dir, entries) != 0) return;
  for (const std::string& entry : entries) {
    if (entry.size() < 2 || (entry[0] != 'r' && entry[0] != 'R')) continue;
    const std::string product_dir = path_JoinDir(dir, entry);
    int error = 0;
    if (rafcc_IsDir(product_dir, error) != 1) continue;
    const std::string cil = product_dir + "cil.cil";
    if (rafcc_Exists(cil) && rafcc_NoWriteAccess(0, cil)) names.push_back(entry.substr(1));
  }
}
