#include "base/doc/plain_source.h"

#include "base/db/lock.h"
#include "base/doc/doc_names.h"
#include "base/names/path_names.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"

std::unique_ptr<DocSource> PlainFileSource::CheckOut(const std::string& stamp) {
  (void)stamp;
  SetError("CheckOut not supported in file archive");
  return nullptr;
}

int PlainFileSource::CreateDocument() {
  std::string path;
  if (GetPath(path) != 0) return -1;
  if (!rafcc_DirExists(path)) {
    std::string directory = path_SelectParts(path, PATH_DRIVE | PATH_DIRECTORY);
    SetError("Directory " + directory + " does not exist.");
    return -1;
  }
  return 0;  // writing the document creates the file
}

int PlainFileSource::DeleteDocument() {
  // The lock keeps another process from writing the file while it goes.
  if (Lock() != 0) return -1;
  std::string path;
  GetPath(path);
  int result = 0;
  if (rafcc_Exists(path) && rafcc_DeleteFile(path, 0) != 0) result = -1;
  Unlock();
  if (result != 0) SetError("Could not delete file");
  return result;
}

int PlainFileSource::DocumentExists() {
  std::string path;
  if (GetPath(path) != 0) return 0;
  return rafcc_Exists(path) ? 1 : 0;
}

void PlainFileSource::GetLockStamp(std::string& out) {
  if (flags() & DOCSRC_LOCKED) out = stamp_;
}

int PlainFileSource::TakeLock(const std::string& user, std::string& stamp) {
  std::string path;
  if (GetPath(path) != 0) return -1;
  std::string state;
  int result = lock_Lock(path, 'w', true, &state, "", "", "", user, &stamp);
  if (result == 0) {
    AddFlags(DOCSRC_LOCKED);
    stamp_ = stamp;
    return 0;
  }
  // Only a refusal names another owner; a guard that stayed taken or a lock
  // list that could not be written says nothing about who holds the file.
  if (result == -2) {
    AddFlags(DOCSRC_FOREIGN);
    SetOwnerFrom(state);
  }
  SetError(state);
  return -1;
}

int PlainFileSource::LockDocument(std::string& stamp) { return TakeLock("", stamp); }

int PlainFileSource::LockDocumentAs(const std::string& user, std::string& stamp) { return TakeLock(user, stamp); }

int PlainFileSource::RelockWithStamp(int flag, std::string& stamp) {
  if (!flag) return 0;
  return TakeLock("", stamp);
}

int PlainFileSource::ResolvePath(std::string& out) {
  out = name();
  url_ToPath(out);
  return 0;
}

int PlainFileSource::ResolveUrl(std::string& out) {
  out = name();
  return 0;
}

int PlainFileSource::ReadState() {
  std::string path;
  if (GetPath(path) != 0) return -1;
  if (!rafcc_DirExists(path)) return 0;
  bool directory_read_only = rafcc_NoWriteAccess(1, path) != 0;
  if (directory_read_only) AddFlags(DOCSRC_DIR_READ_ONLY);
  if (rafcc_Exists(path) && rafcc_NoWriteAccess(0, path)) {
    AddFlags(DOCSRC_READ_ONLY);
  } else if (!directory_read_only) {
    std::string owner, line, state;
    // A line alone may be this user's own; the test lock tells whether it
    // stands against us.
    if (lock_Query(path, 'w', &owner, &line, &state) == 1) {
      std::string test_state;
      if (lock_Lock(path, 'w', false, &test_state) != 0) {
        AddFlags(DOCSRC_FOREIGN);
        SetOwnerFrom(state);
      }
    }
  }
  return 0;
}

int PlainFileSource::UnlockDocument(const std::string& stamp) {
  (void)stamp;  // the lock list holds one 'w' line per user and file
  std::string path;
  if (GetPath(path) != 0) return -1;
  std::string state;
  if (lock_Unlock(path, 'w', &state) != 0) {
    SetError(state);
    return -1;
  }
  stamp_.clear();
  return 0;
}
