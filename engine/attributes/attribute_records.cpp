/*
 * Keeps one directory's attribute file in memory and carries changes back to disk under a lock,
 * with write protection lifted just for the moment of a disk change. The base class works on the
 * table and the two paths, and reaches the protection through the virtual Unprotect and Reprotect.
 * The product record really changes modes on disk and notes in two flags what it lifted; the
 * version record merely sets and clears those flags. Read and Save lift nothing themselves, so
 * whoever calls Save has to call Unprotect(true) before it and Reprotect after it.
 */
#include "engine/attributes/attribute_records.h"
#include "engine/change/version_release_check.h"

#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"

namespace {

// An empty directory stays empty, so that it is not turned into the root "/"; "work/v1" becomes
// "work/v1/".
std::string WithSlash(std::string directory) {
  if (!directory.empty() && directory.back() != '/') directory += '/';
  return directory;
}

// Runs the step with the record's protection lifted and restores it after.
template <typename Step>
int WithUnprotect(AttributeRecord& record, bool file_too, Step step) {
  // If Unprotect fails, the step does not run and Reprotect is not called, so Unprotect has to
  // undo its own partial work. Once the step has run, Reprotect follows even if the step failed,
  // and the step's error wins over the one from restoring. Reprotect drops everything lifted, so a
  // caller that lifted the record itself finds it protected again afterwards.
  int result = record.Unprotect(file_too);
  if (result != 0) return result;
  result = step();
  int restored = record.Reprotect();
  return result != 0 ? result : restored;
}

}  // namespace

// With an empty directory both paths stay empty; Read, Create and Lock then return -1 and
// FileExists answers 0.
AttributeRecord::AttributeRecord(std::string product, std::string context, std::string directory,
                                 bool create_writable)
    : product_(std::move(product)), context_(std::move(context)), create_writable_(create_writable) {
  if (!directory.empty()) {
    cil_directory_ = cil_CilDir(WithSlash(directory));
    path_ = cil_directory_ + file_name_;
  }
}

// Does not unlock: Unlock needs the pure virtual Unprotect, and the derived part is already gone
// here. Each derived class therefore calls Unlock in its own destructor.
AttributeRecord::~AttributeRecord() = default;

void AttributeRecord::SetKeyPrefix(std::string_view prefix) {
  if (prefix.starts_with("/")) prefix.remove_prefix(1);
  key_prefix_.assign(prefix);
}

// With the prefix "chap.txt/3", both "Author" and "/Author" give "chap.txt/3/Author", and an empty
// name gives the prefix itself. Without a prefix the name is the whole key, which is how callers
// pass full keys.
std::string AttributeRecord::MakeKey(std::string_view name) const {
  std::string key = key_prefix_;
  if (!key.empty() && !name.empty() && !name.starts_with("/")) key += "/";
  key += name;
  return key;
}

// The values are cleared first, so an unknown key leaves the caller with an empty list and not
// with old content.
int AttributeRecord::GetMulti(std::string_view name, std::vector<std::string>& values) {
  values.clear();
  int result = table_.Select(MakeKey(name));
  if (result != 0) return result;
  std::string value;
  while (table_.Next(value) == 0) values.push_back(value);
  return 0;
}

int AttributeRecord::SetMulti(std::string_view name, const std::vector<std::string>& values) {
  table_.NewSection(MakeKey(name));
  for (const std::string& value : values) table_.Add(value);
  modified_ = true;
  return 0;
}

// Removing an unknown key does not mark the record modified, so it causes no write of the file.
int AttributeRecord::Remove(std::string_view name) {
  int result = table_.Remove(MakeKey(name));
  if (result == 0) modified_ = true;
  return result;
}

int AttributeRecord::Exists(std::string_view name) { return table_.Select(MakeKey(name)) == 0 ? 1 : 0; }

int AttributeRecord::Read() {
  // Cleared before loading, so that after a failed Read a Save writes nothing over the file on
  // disk.
  modified_ = false;
  if (path_.empty()) return -1;
  int result = table_.LoadFile(path_, true);
  if (result != 0 || !table_.IsValid()) {
    msg_ReportF(MSG_ERROR, "%s: not an attribute file: %s", context_, path_);
    return -1;
  }
  return 0;
}

int AttributeRecord::Save() {
  if (!modified_) return 0;
  int result = table_.SaveFile(path_);
  if (result != 0) {
    msg_ReportF(MSG_ERROR, "%s: unable to save attribute file: %s", context_, path_);
    return result;
  }
  // Cleared after a successful write only; after a failure the record still counts as modified and
  // Save can be tried again.
  modified_ = false;
  return 0;
}

int AttributeRecord::FileExists() const { return !path_.empty() && rafcc_Exists(path_) ? 1 : 0; }
int AttributeRecord::DirectoryExists() const {
  return !cil_directory_.empty() && rafcc_Exists(cil_directory_) ? 1 : 0;
}

void AttributeRecord::RemoveFileAndDirectory() {
  if (FileExists()) rafcc_DeleteFile(path_, 0);
  if (DirectoryExists()) rafcc_RemoveDir(cil_directory_);
}

int AttributeRecord::Create() {
  if (path_.empty()) return -1;
  if (FileExists()) return 0;
  // With no file there yet, the product record's Unprotect lifts the store directory and leaves
  // both flags as they were. Setting the flags inside the step is what makes the following
  // Reprotect turn the new directory and file read-only.
  return WithUnprotect(*this, false, [&]() {
    const int action = create_writable_ ? FILE_ACTION_MAKE_OPEN_DIRECTORY : FILE_ACTION_MAKE_DIRECTORY;
    int result = cmd_FileAction(context_.c_str(), cil_directory_, action);
    if (result == 0) {
      AttrFile empty;
      empty.InitEmpty();
      result = empty.SaveFile(path_);
    }
    // A half-made record would be taken for a valid one next time.
    if (result != 0) RemoveFileAndDirectory();
    // The store keeps what it made read-only, like the rest of it.
    if (result == 0 && !create_writable_) directory_writable_ = file_writable_ = true;
    return result;
  });
}

int AttributeRecord::Delete() {
  return WithUnprotect(*this, true, [&]() {
    if (FileExists() && cmd_FileAction(context_.c_str(), path_, FILE_ACTION_DELETE) != 0) return -1;
    // Here 1 means success, unlike cmd_FileAction, where it is 0. The file goes before the
    // directory that holds it.
    if (DirectoryExists() && rafcc_RemoveDir(cil_directory_) != 1) return -1;
    return 0;
  });
}

int AttributeRecord::Lock() {
  // A lock already held is enough: it is neither taken twice nor is CheckWritable asked again.
  if (locks_) return 0;
  if (path_.empty()) return -1;
  int result = WithUnprotect(*this, false, [&]() {
    auto locks = std::make_unique<LockList>();
    int result = locks->LockFile(context_.c_str(), path_, true);
    if (result == 0) locks_ = std::move(locks);
    return result;
  });
  if (result == 0 && CheckWritable() != 0) {
    Unlock();
    return -1;
  }
  return result;
}

int AttributeRecord::Unlock() {
  if (!locks_) return 0;
  return WithUnprotect(*this, false, [&]() {
    int result = locks_->UnlockAll(context_.c_str());
    // The list is dropped even when UnlockAll fails, so a second Unlock does nothing. If the
    // protection could not be lifted, this step is not reached and the lock stays held.
    locks_.reset();
    return result;
  });
}

// The base gets an empty directory because the store directory is known only once ProductDirectory
// has been made; the paths are filled in here.
ProductAttributeRecord::ProductAttributeRecord(std::string product, std::string context, std::string_view directory)
    : AttributeRecord(product, context, "", false),
      directory_(std::make_unique<ProductDirectory>(product, directory, context_.c_str())) {
  if (!directory_->Directory().empty()) {
    cil_directory_ = cil_CilDir(WithSlash(directory_->Directory()));
    path_ = cil_directory_ + file_name_;
  }
}

ProductAttributeRecord::~ProductAttributeRecord() {
  // The lock list lies in the protected cil directory: unlock while the
  // record can still lift it, then put every protection back.
  Unlock();
  // Covers a record that a caller lifted with Unprotect and did not restore; with no lock held,
  // Unlock returns without touching the protection.
  Reprotect();
}

int ProductAttributeRecord::Unprotect(bool file_too) {
  if (path_.empty()) return -1;
  // A record lifted without its file still goes on from here when the file is wanted too.
  if (directory_writable_ && (file_writable_ || !file_too)) return 0;
  int result = directory_->LiftProtection();
  if (result != 0) return result;
  // Without a file, the lifted store directory is all that Create needs.
  if (!FileExists()) return 0;
  struct stat status;
  if (sys_Stat(path_, status) != 0) {
    Reprotect();
    return -1;
  }
  if (!directory_writable_) {
    if ((result = cmd_FileAction(context_.c_str(), cil_directory_, FILE_ACTION_DIRECTORY_WRITABLE)) != 0) {
      Reprotect();
      return result;
    }
    // Set only after the mode change worked, so that a Reprotect on a later error undoes just what
    // was done.
    directory_writable_ = true;
  }
  if (file_too && !file_writable_) {
    if ((result = cmd_FileAction(context_.c_str(), path_, FILE_ACTION_WRITABLE)) != 0) {
      Reprotect();
      return result;
    }
    file_writable_ = true;
  }
  return 0;
}

// Restores from the inside out: file, cil directory, store directory. A failure does not stop the
// later steps, and the existence checks let it run after Delete has removed both.
int ProductAttributeRecord::Reprotect() {
  int result = 0;
  if (file_writable_ && FileExists() && cmd_FileAction(context_.c_str(), path_, FILE_ACTION_READ_ONLY) != 0)
    result = -1;
  if (directory_writable_ && DirectoryExists() &&
      cmd_FileAction(context_.c_str(), cil_directory_, FILE_ACTION_DIRECTORY_READ_ONLY) != 0)
    result = -1;
  file_writable_ = directory_writable_ = false;
  directory_->RestoreProtection();
  return result;
}

// Touches nothing on disk; an empty path returns -1, which keeps WithUnprotect from running its
// step.
int VersionAttributeRecord::Unprotect(bool file_too) {
  directory_writable_ = true;
  file_writable_ = file_too;
  return path_.empty() ? -1 : 0;
}

int VersionAttributeRecord::Reprotect() {
  directory_writable_ = file_writable_ = false;
  return 0;
}

int VersionAttributeRecord::CheckWritable() {
  // Asked once the record's own lock is held: a release that locks the
  // version after this waits for that lock before it moves the record.
  if (version_directory_.empty() || lock_VersionInChange(version_directory_) != 1) return 0;
  // Names the directory when no version name was set.
  cmd_ReportBeingReleased(context_.c_str(), product_, version_.empty() ? version_directory_ : version_);
  return -1;
}
