// The workers behind the attribute commands: one attribute file named by a
// document identity or a file name, changed under its lock.
#include <cerrno>

#include "base/doc/doc_handle.h"
#include "base/doc/node_line_adapters.h"
#include "base/doc/typed_names.h"
#include "base/names/uncdoc_nodes.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_ops.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "base/names/identity_text.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/attributes/identity_cause.h"
#include "engine/change/version_release_check.h"

namespace {

std::unique_ptr<DocHandle> OpenAttributeFile(const char* context, const std::string& identity) {
  std::unique_ptr<DocHandle> document;
  {
    // The document layer's own reason is not the command's message.
    SilenceScope quiet;
    document = doc_Open(identity);
    if (document && document->source().AsManaged()) {
      std::string path;
      if (document->GetPath(path) != 0) document.reset();
    }
  }
  if (document) return document;
  // A release that runs takes the version out of the cil before its files
  // go: the put is refused for that, not for its identity.
  if (cmd_VersionBeingReleased(identity) == 1) {
    VersionSpec spec;
    spec.Parse(identity);
    cmd_ReportBeingReleased(context, spec.product, spec.version);
  } else {
    cmd_ReportIllegalIdentity(context, identity);
  }
  return document;
}

// An attribute file opened for a change, with its lock held.
struct LockedFile {
  std::unique_ptr<DocHandle> document;
  std::unique_ptr<AttributeFileAccess> access;  // refers to the document: goes first
};

// Opens the identity's attribute file and takes its lock: 0, or the
// failure (reported). An identity that named a released copy its work
// version shared may name the work version's own copy by the time the lock
// is held ("update document" ran): the change is then made there, the
// look-up done again, a few times at most.
int OpenLocked(const char* context, const std::string& identity, int levels, LockedFile& file) {
  constexpr int kAttempts = 3;
  for (int attempt = 1;; ++attempt) {
    file.access.reset();
    file.document = OpenAttributeFile(context, identity);
    if (!file.document) return -1;
    file.access = std::make_unique<AttributeFileAccess>();
    int result = file.access->OpenForDocument(context, file.document.get(), levels);
    if (result != 0) return result;
    result = file.access->Lock();
    if (result == 0 || !file.access->Moved()) return result;
    if (attempt == kAttempts) {
      msg_ReportF(MSG_ERROR, "%s: document is being updated, try again: %s", context, identity);
      return -1;
    }
  }
}

// Runs the change on the file locked by OpenLocked; the lock goes on every
// exit.
int LockedChange(AttributeFileAccess& access, bool create, const std::function<int()>& change) {
  // The file is read only under the lock, so that no other process's
  // change between reading and writing is lost.
  int result = access.Read(create);
  if (result == 0) result = change();
  if (result == 0) result = access.Save();
  int unlocked = access.Unlock();
  return result != 0 ? result : unlocked;
}

}  // namespace

int cmd_DeleteAttribute(const char* context, const std::string& identity, const std::string& key, int levels) {
  LockedFile file;
  if (int result = OpenLocked(context, identity, levels, file); result != 0) return result;
  AttributeFileAccess& access = *file.access;
  return LockedChange(access, false, [&]() { return access.Remove(key); });
}

int cmd_GetAttribute(const char* context, const std::string& identity, const std::string& key, std::string* buffer,
                     int levels) {
  auto document = OpenAttributeFile(context, identity);
  if (!document) return -1;
  AttributeFileAccess access;
  int result = access.OpenForDocument(context, document.get(), levels);
  if (result == 0) result = access.Read(false);
  if (result == 0) result = access.GetSingle(key, buffer);
  return result;
}

int cmd_PutAttribute(const char* context, const std::string& identity, const std::string& key,
                     const std::string& value, int levels) {
  LockedFile file;
  if (int result = OpenLocked(context, identity, levels, file); result != 0) return result;
  AttributeFileAccess& access = *file.access;
  return LockedChange(access, true, [&]() { return access.SetSingle(key, value); });
}

int cmd_ReadAttribute(const char* context, const std::string& identity, const std::string& key,
                      const std::string& file, int levels) {
  auto target = doc_Open(file);
  if (!target) return -1;
  auto document = OpenAttributeFile(context, identity);
  if (!document) return -1;
  AttributeFileAccess access;
  int result = access.OpenForDocument(context, document.get(), levels);
  if (result == 0) result = access.Read(false);
  // The target is opened (and so emptied) only once the attribute is known
  // to be there: a failed read must not cost the file its content.
  std::string first;
  if (result == 0) result = access.GetSingle(key, &first);
  if (result != 0) return result;
  std::string path = rafcc_TrimmedName(target->PathName());
  if (path.empty()) return -1;
  const auto failed = [&](int error) {
    msg_ReportF(MSG_ERROR, "%s: %s: %s", context, file,
                error != 0 ? sys_StrError(error) : "not all was written");
    return -1;
  };
  // A write-protected file stays as it is.
  const bool exists = rafcc_Exists(path) != 0;
  if (exists && rafcc_NoWriteAccess(0, path)) return failed(EACCES);
  // A name in another case than the file there writes that file, named.
  if (exists && doc_KeepOtherCaseFile(context, file, path) != 0) return -1;
  // The values go to a temporary file that replaces the target only once
  // all of them are written: a full disk leaves the old file whole. The
  // target may be a terminal or a pipe, written in place, or the file
  // standard output writes, written through that descriptor.
  FileReplacement replacement;
  replacement.WritesOutput();
  // A file the user may write in a folder the user may not is written in
  // place, without its backup.
  replacement.InPlaceWhereDirectoryIsShut();
  if (replacement.Open(path) != 0) return -1;
  auto writer = doc_NewReplacementWriter(replacement, target->line_ends(), 4, target->encoding());
  if (!writer) return -1;
  errno = 0;
  result = writer->Open();
  if (result == 0) {
    NodeLineWriter lines(writer.get());
    result = access.GetMulti(key, lines);
  }
  int error = errno;
  if (writer->Close() != 0 && result == 0) {
    result = -1;
    error = errno;
  }
  if (result != 0) return failed(error);
  // The old content is kept as its backup, never over another file's
  // backup or a user's file of that name (a.txt and a.md share a.BAK's
  // name): only this file's own earlier backup is replaced, and one that
  // holds these very bytes already serves.
  // A write-protected backup of the file's own stays as it is, and the
  // file with it.
  std::string backup;
  if (exists && !replacement.InPlace() && rafcc_KeepBackup(path, backup, ProtectedBackup::Refuse) != 0) {
    // The values are written; only the old content's copy failed, and the
    // file is left as it was.
    const int error = errno;
    std::string cause = error != 0 ? sys_StrError(error) : std::string();
    if (cause.empty() && rafcc_Exists(backup) && rafcc_NoWriteAccess(0, backup)) cause = "it is write protected";
    if (cause.empty()) cause = "it could not be written";
    msg_ReportF(MSG_ERROR, "%s: %s: its backup %s cannot be made: %s; the file is unchanged", context,
                file, backup, cause);
    return -1;
  }
  if (replacement.Commit() != 0) return failed(errno);
  // A web document goes back to its server.
  if (target->Commit() != 0) {
    msg_ReportF(MSG_ERROR, "%s: %s: %s", context, file, target->source().lastError());
    return -1;
  }
  return 0;
}

namespace {

// The file whose lines become an attribute's values, checked before the
// attribute file is touched: 0, or -1 with the file and the reason it cannot
// be read.
int CheckSourceFile(const char* context, const std::string& file, DocHandle* source) {
  const std::string path = source ? source->PathName() : std::string();
  std::string cause;
  int error = 0;
  if (path.empty()) {
    cause = "illegal file name";
  } else if (!rafcc_Exists(path)) {
    cause = "no such file: " + path;
  } else if (rafcc_IsDir(path, error) == 1) {
    cause = "Is a directory";
  } else {
    SysFile opened;
    std::string message;
    int not_found = 0;
    if (rafcc_OpenReadRegular(opened, path, message, not_found) == 0) return 0;
    // The open's message ends with the system's reason.
    const size_t colon = message.rfind(": ");
    cause = colon == std::string::npos ? message : message.substr(colon + 2);
  }
  msg_ReportF(MSG_ERROR, "%s: %s: %s", context, file, cause);
  return -1;
}

}  // namespace

int cmd_WriteAttribute(const char* context, const std::string& identity, const std::string& key,
                       const std::string& file, int levels) {
  auto source = doc_Open(file);
  if (!source) return CheckSourceFile(context, file, nullptr);
  // A web document is read through its source; a local file is named with
  // the reason it cannot be read.
  if (!source->source().AsWeb() && CheckSourceFile(context, file, source.get()) != 0) return -1;
  auto document = OpenAttributeFile(context, identity);
  if (!document) return -1;
  auto reader = source->OpenRead(0);
  int result = reader->Open();
  if (result != 0) {
    msg_ReportF(MSG_ERROR, "%s: %s: cannot be read", context, file);
    return result;
  }
  LockedFile locked;
  result = OpenLocked(context, identity, levels, locked);
  if (result == 0) {
    AttributeFileAccess& access = *locked.access;
    NodeLineReader lines(reader.get());
    result = LockedChange(access, true, [&]() { return access.SetMulti(key, lines); });
  }
  reader->Close();
  return result;
}
