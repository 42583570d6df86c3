// The workers behind the attribute commands: one attribute file named by a
// document identity or a file name, changed under its lock.
#include "base/doc/doc_handle.h"
#include "base/doc/node_line_adapters.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "base/names/identity_text.h"
#include "engine/attribute_file_access.h"
#include "engine/identity_cause.h"
#include "engine/version_release_check.h"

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

// Runs the change with the lock held; the lock goes on every exit.
int LockedChange(AttributeFileAccess& access, bool create, const std::function<int()>& change) {
  int result = access.Lock();
  if (result != 0) return result;
  // The file is read only under the lock, so that no other process's
  // change between reading and writing is lost.
  result = access.Read(create);
  if (result == 0) result = change();
  if (result == 0) result = access.Save();
  int unlocked = access.Unlock();
  return result != 0 ? result : unlocked;
}

}  // namespace

int cmd_DeleteAttribute(const char* context, const std::string& identity, const std::string& key, int levels) {
  auto document = OpenAttributeFile(context, identity);
  if (!document) return -1;
  AttributeFileAccess access;
  int result = access.OpenForDocument(context, document.get(), levels);
  if (result != 0) return result;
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
  auto document = OpenAttributeFile(context, identity);
  if (!document) return -1;
  AttributeFileAccess access;
  int result = access.OpenForDocument(context, document.get(), levels);
  if (result != 0) return result;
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
  auto writer = target->OpenWrite(0, 1, 4);
  result = writer->Open();
  if (result != 0) return result;
  NodeLineWriter lines(writer.get());
  result = access.GetMulti(key, lines);
  if (writer->Close() != 0) result = -1;
  return result;
}

int cmd_WriteAttribute(const char* context, const std::string& identity, const std::string& key,
                       const std::string& file, int levels) {
  auto source = doc_Open(file);
  if (!source) return -1;
  auto document = OpenAttributeFile(context, identity);
  if (!document) return -1;
  auto reader = source->OpenRead(0);
  int result = reader->Open();
  if (result != 0) return result;
  AttributeFileAccess access;
  result = access.OpenForDocument(context, document.get(), levels);
  if (result == 0) {
    NodeLineReader lines(reader.get());
    result = LockedChange(access, true, [&]() { return access.SetMulti(key, lines); });
  }
  reader->Close();
  return result;
}
