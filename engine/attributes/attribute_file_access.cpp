#include "engine/attributes/attribute_file_access.h"
#include "engine/change/version_release_check.h"

#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/doc/doc_handle.h"
#include "base/doc/managed_source.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/dir_lift.h"
#include "base/sys/shared_lift.h"
#include "base/sys/sys_path.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

std::string AttributeFileAccess_JoinKey(std::string_view a, std::string_view b, std::string_view c) {
  std::string key = std::string(a) + "/" + std::string(b);
  if (!c.starts_with("/")) key += "/";
  key += c;
  return key;
}

std::string AttributeFileAccess_DbaPath(std::string_view cil_directory) {
  return std::string(cil_directory) + "dba.oaf";
}

AttributeFileAccess::AttributeFileAccess() = default;
AttributeFileAccess::~AttributeFileAccess() = default;

void AttributeFileAccess::Report(int level, const char* message, std::string_view text) const {
  if (!(levels_ & level)) return;
  msg_Report(context_ + ": " + message + ": " + std::string(text), level);
}

std::string AttributeFileAccess::Path() const { return document_ ? document_->PathName() : std::string(); }

int AttributeFileAccess::OpenForDocument(const char* context, DocHandle* document, int levels) {
  context_ = context ? context : "";
  levels_ = levels;
  document_ = document;
  plain_directory_ = false;
  if (!document_) return -1;
  if (ManagedSource* managed = document_->source().AsManaged()) {
    if (managed->ResolveResult() != MANAGED_RESOLVED) return -1;
    if (cil_ProductDir(managed->spec().product, managed->location(), protected_directory_) != 0) return -1;
  }
  table_ = std::make_unique<AttrFile>();
  return 0;
}

int AttributeFileAccess::OpenForFile(const char* context, std::string_view directory, std::string_view,
                                     int levels) {
  context_ = context ? context : "";
  levels_ = levels;
  plain_directory_ = true;
  protected_directory_ = cil_ConvertPath(directory);
  if (!protected_directory_.empty() && protected_directory_.back() != '/') protected_directory_ += '/';
  cil_directory_ = cil_CilDir(protected_directory_);
  owned_document_ = doc_Open(AttributeFileAccess_DbaPath(cil_directory_));
  document_ = owned_document_.get();
  owns_handle_ = document_ != nullptr;
  if (!document_) return -1;
  if (ManagedSource* managed = document_->source().AsManaged())
    if (managed->ResolveResult() != MANAGED_RESOLVED) return -1;
  table_ = std::make_unique<AttrFile>();
  return 0;
}

int AttributeFileAccess::Read(bool create) {
  if (!table_) return -1;
  int result = table_->Load(document_, create);
  if (result != 0) {
    Report(MSG_ERROR, "unable to read attribute file", Path());
    table_ = std::make_unique<AttrFile>();
    return -1;
  }
  if (!table_->IsValid()) {
    Report(MSG_ERROR, "not an attribute file", Path());
    return -1;
  }
  return 0;
}

bool AttributeFileAccess::LiftsProtection() {
  if (plain_directory_) return true;
  ManagedSource* managed = document_ ? document_->source().AsManaged() : nullptr;
  return managed && managed->IsAbsent() && !protected_directory_.empty();
}

int AttributeFileAccess::Protected(const std::function<int()>& step, bool lift_existing) {
  // Shared lifts (shared_lift.h): another process's change in the same
  // directory keeps it lifted until the last of them is done.
  std::vector<std::unique_ptr<SharedLift>> lifted;
  auto restore = [&]() {
    int failed = 0;
    for (auto it = lifted.rbegin(); it != lifted.rend(); ++it) {
      if ((*it)->Leave() != 0) failed = -1;
    }
    lifted.clear();
    return failed;
  };
  auto lift = [&](const std::string& directory, bool store) {
    if (!rafcc_Exists(directory)) {
      if (rafcc_MakeDir(directory) == 0) {
        Report(MSG_ERROR, "can not create directory", directory);
        return -1;
      }
      // A directory made here is protected like the rest once the step is
      // done.
      lifted.push_back(std::make_unique<SharedLift>(rafcc_StripSeparator(directory), true));
      return 0;
    }
    if (!lift_existing) return 0;
    // A product's store directory is read-only between changes: found
    // writable with no one's lift in it, a process that ended left it so,
    // and this change's end restores it.
    auto shared = std::make_unique<SharedLift>(rafcc_StripSeparator(directory), store);
    if (!shared->Ok()) {
      Report(MSG_ERROR, "can not set protection for", directory);
      return -1;
    }
    if (shared->Holds()) lifted.push_back(std::move(shared));
    return 0;
  };
  if (LiftsProtection()) {
    if (lift(protected_directory_, !plain_directory_) != 0) return -1;
    if (plain_directory_ && lift(cil_directory_, false) != 0) {
      restore();
      return -1;
    }
  }
  int result = step();
  int restored = restore();
  return result != 0 ? result : restored;
}

int AttributeFileAccess::Save() {
  if (!table_) return -1;
  const std::string path = Path();
  return Protected([&]() {
    // The new file is written beside the old one and renamed over it: the
    // directory that holds it, read-only in the store, is lifted for that
    // time, whether the file was named by its document or by its path.
    DirectoryLift directory(path);
    if (!directory.Ok()) return -1;
    bool lifted_file = false;
    if (LiftsProtection() && rafcc_Exists(path) && rafcc_NoWriteAccess(0, path)) {
      if (rafcc_SetProtection(path, 0, 0) != 0) {
        Report(MSG_ERROR, "can not set protection for", path);
        return -1;
      }
      lifted_file = true;
    }
    int result = table_->Save(document_);
    if (result != 0) Report(MSG_ERROR, "unable to save attribute file", path);
    if (lifted_file && rafcc_SetProtection(path, 1, 0) != 0) {
      Report(MSG_ERROR, "can not set protection for", path);
      if (result == 0) result = -1;
    }
    return result;
  });
}

int AttributeFileAccess::Lock() {
  locks_ = std::make_unique<LockList>();
  const std::string path = Path();
  // The lock lifts the directory of its list only while it changes it, so
  // that a process killed in between leaves the store protected; only a
  // directory still missing is made here.
  int result = Protected([&]() { return locks_->LockFile(context_.c_str(), path, (levels_ & 24) != 0); }, false);
  // A lock that failed because a release took the version's files away
  // says so too.
  if (result != 0) {
    CheckNotInRelease();
    moved_ = false;
    return result;
  }
  if (CheckNotInRelease() != 0) {
    Unlock();
    return -1;
  }
  return 0;
}

namespace {

// The managed document the identity names now, looked up afresh; without
// its document version id, when asked, so that the document is found also
// once it has a new version.
std::unique_ptr<DocHandle> LookUpAgain(const ManagedSource& managed, ManagedSource*& now, bool any_id = false) {
  SilenceScope quiet;
  std::string identity = managed.identity();
  if (any_id) {
    VersionSpec spec = managed.spec();
    spec.id.clear();
    identity = spec.Format();
  }
  std::unique_ptr<DocHandle> again = doc_Open(identity);
  now = again ? again->source().AsManaged() : nullptr;
  return again;
}

}  // namespace

int AttributeFileAccess::CheckNotInRelease() {
  moved_ = false;
  ManagedSource* managed = document_ ? document_->source().AsManaged() : nullptr;
  if (!managed) return 0;
  if (!managed->writable()) {
    // A stored copy that a work version still shares is written where it
    // is; an "update document" that copies it holds this same lock while it
    // copies, so that the change either is in the copy or, once the copy
    // is named, goes to the copy instead.
    // A name that no longer resolves (the work version was released since)
    // counts as moved too: the change is not made in a copy that the
    // release did not take.
    ManagedSource* now = nullptr;
    auto again = LookUpAgain(*managed, now, true);
    if (now && now->ResolveResult() == MANAGED_RESOLVED && now->document_path() == managed->document_path())
      return 0;
    moved_ = true;
    return -1;
  }
  const VersionSpec& spec = managed->spec();
  std::string directory;
  if (cil_SubDir(spec.product, managed->location(), managed->line(), directory) != 0) return 0;
  // Taken after the file's own lock: a release that locks the version
  // later waits for that lock to go before it reads the work version, so
  // the write either comes in time or is refused here.
  bool released = lock_VersionInChange(directory) == 1;
  if (!released) {
    // The document was looked up before the lock: a release that ended in
    // between moved it, and the name may now stand for another file.
    ManagedSource* now = nullptr;
    auto again = LookUpAgain(*managed, now);
    released = !now || now->ResolveResult() != MANAGED_RESOLVED || !now->writable() ||
               now->document_path() != managed->document_path();
  }
  if (!released) return 0;
  if (levels_ & MSG_ERROR) cmd_ReportBeingReleased(context_.c_str(), spec.product, spec.version);
  return -1;
}

int AttributeFileAccess::Unlock() {
  if (!locks_) return 0;
  return Protected([&]() { return locks_->UnlockAll(context_.c_str()); }, false);
}

int AttributeFileAccess::Exists(std::string_view key) { return table_ && table_->Select(key) == 0 ? 1 : 0; }

int AttributeFileAccess::Remove(std::string_view key) {
  int result = table_ ? table_->Remove(key) : -1;
  if (result != 0) Report(MSG_WARNING, "unknown attribute", key);
  return result;
}

int AttributeFileAccess::GetSingle(std::string_view key, std::string* buffer) {
  int result = table_ ? table_->Select(key) : -1;
  if (result != 0) {
    Report(MSG_WARNING, "unknown attribute", key);
    return result;
  }
  std::string value;
  if (buffer) {
    if (table_->Next(value) == 0) *buffer = value;
    return 0;
  }
  while (table_->Next(value) == 0) msg_Output(value);
  return 0;
}

int AttributeFileAccess::GetMulti(std::string_view key, EntryHandler& sink) {
  int result = table_ ? table_->Select(key) : -1;
  if (result != 0) {
    Report(MSG_WARNING, "unknown attribute", key);
    return result;
  }
  std::string value;
  while (table_->Next(value) == 0) {
    int answer = sink.WriteLine(value);
    if (answer == -2) return 0;
    if (answer != 0) return answer;
  }
  return 0;
}

int AttributeFileAccess::SetSingle(std::string_view key, std::string_view value) {
  if (!table_) return -1;
  table_->NewSection(key);
  return table_->Add(value);
}

int AttributeFileAccess::SetMulti(std::string_view key, EntryHandler& source) {
  if (!table_) return -1;
  table_->NewSection(key);
  std::string line;
  for (;;) {
    int answer = source.ReadLine(line);
    if (answer == -2) return 0;
    if (answer != 0) return answer;
    table_->Add(line);
  }
}

int AttributeFileAccess::WriteEntries(DocHandle& document) { return table_ ? table_->WriteEntries(document) : -1; }
