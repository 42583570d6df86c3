// Which files of a user's directory are new to a version, ignored, or
// changed against it.
#include "base/db/lock.h"
#include "base/doc/dir_reader.h"
#include "base/doc/doc_handle.h"
#include "base/doc/managed_source.h"
#include "base/names/path_names.h"
#include "base/names/path_parts.h"
#include "base/sys/sys_path.h"
#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "base/text/textset.h"
#include "engine/attributes/attribute_file_access.h"
#include "engine/cil/cil_model.h"
#include "engine/cil/product_checks.h"
#include "engine/commands/directory.h"

namespace {

// A handle on the name that resolves, when managed; none otherwise.
std::unique_ptr<DocHandle> OpenResolved(const std::string& name) {
  // A managed name that does not resolve counts the same as one that can't be opened: both give
  // null, so callers need a single test. A plain file has no managed source and is returned
  // without the resolve check.
  std::unique_ptr<DocHandle> document = doc_Open(name);
  if (!document) return nullptr;
  if (ManagedSource* managed = document->source().AsManaged()) {
    if (managed->ResolveResult() != MANAGED_RESOLVED) return nullptr;
  }
  return document;
}

// The names the directory's "vba.oaf" marks as ignored; an unreadable
// file marks none.
void MarkedIgnored(const std::string& directory, const TextSet& added, TextSet& ignored) {
  const std::string file = path_Join(directory, "vba.oaf");
  if (!rafcc_Exists(file)) return;
  std::unique_ptr<DocHandle> document = OpenResolved(file);
  if (!document) return;
  AttributeFileAccess access;
  if (access.OpenForDocument("", document.get(), 24) != 0 || access.Read(false) != 0) return;
  for (const std::string& name : added) {
    std::string value;
    // The key is built per file, for example "documents/main.c/ignored", and only the exact value
    // "1" marks the file. A missing key or another value leaves it among the added ones.
    if (access.GetSingle("documents/" + name + "/ignored", &value) == 0 && value == "1") ignored.Add(name);
  }
}

}  // namespace

// Adds the name to changed when the version's document and the directory's file differ in
// modification time. If either can't be opened or its time can't be read, the function returns
// silently and the file is not reported, so absence from changed does not prove equality.
void cmd_CheckFileChanged(TextSet& changed, std::string_view name, std::string_view directory,
                          std::string_view product, std::string_view version) {
  const std::string file_name(name);
  // The managed name puts product and version in front of the file name, as in "(editor;2)main.c".
  std::unique_ptr<DocHandle> document =
      OpenResolved("(" + std::string(product) + ";" + std::string(version) + ")" + file_name);
  if (!document || !document->Exists()) return;
  std::unique_ptr<DocHandle> file = OpenResolved(path_Join(directory, file_name));
  if (!file) return;
  int status = 0;
  const std::int64_t stored = document->GetModTime(status);
  if (status != 0) return;
  const std::int64_t edited = file->GetModTime(status);
  if (status != 0) return;
  // The test is for inequality, not for newer: with a stored time of 100, a file of time 90 is
  // changed just as one of time 110 is. Contents are not compared.
  if (stored != edited) changed.Add(file_name);
}

// Sorts the directory's files by set operations against the version's documents, then moves
// ignored names out of added. The model must already hold the product. A directory that can't be
// opened for reading gives no files and still returns 0.
int cmd_CompareDirectory(const char* context, std::string_view product, std::string_view version,
                         std::string_view directory, CilModel& model, const IgnorePatterns& patterns,
                         TextSet& added, TextSet& ignored, TextSet& changed) {
  int error = 0;
  std::string full = path_FullShortName(directory, "", error);
  if (error != 0 || full.empty()) {
    msg_ReportF(MSG_ERROR, "%s: illegal directory name: %s", context, std::string(directory));
    // An empty name can come back with error 0, so -1 stands in; returning error alone would tell
    // the caller all went well.
    return error != 0 ? error : -1;
  }
  rafcc_TrimName(full);
  // The search also selects the version whose entries the walk below visits, so it has to come
  // before FirstEntry.
  if (model.FindVersion(version) != 0) {
    msg_ReportF(MSG_ERROR, "%s: unknown version: %s", context, std::string(version));
    return -1;
  }
  TextSet held;
  if (model.FirstEntry() == 0) {
    do {
      if (model.EntryKind() == ENTRY_DOCUMENT) held.Add(model.EntryName());
    } while (model.NextEntry() == 0);
  }
  TextSet files;
  DirectoryReader reader;
  if (reader.Open(path_Join(full, "*.*"), true) == 0) {
    std::string name;
    while (reader.ReadNext(name) == 0) {
      if (name.empty() || path_IsSeparator(name.back())) continue;
      if (name == "vba.oaf" || lock_IsLockFile(path_Join(full, name)) == 1) continue;
      files.Add(name);
    }
  }
  // With files a.c and n.c and held documents a.c and z.c, added becomes n.c and kept becomes a.c.
  // The document z.c, which has no file in the directory, is reported in no set.
  textset_Subtract(added, files, held);
  TextSet kept;
  textset_Intersect(kept, files, held);
  for (const std::string& name : kept) cmd_CheckFileChanged(changed, name, full, product, version);

  if (added.Count() > 0) MarkedIgnored(full, added, ignored);
  // Patterns are tried on added names only: a file that is already a document of the version is
  // still reported as changed when a pattern matches it.
  if (added.Count() > 0 && !patterns.empty()) {
    for (const std::string& name : added) {
      for (const std::string& pattern : patterns) {
        if (cstr_Match(name, pattern)) {
          ignored.Add(name);
          break;
        }
      }
    }
  }
  // Taking the ignored names out last keeps added and ignored apart, whether the mark came from
  // "vba.oaf" or from a pattern.
  TextSet remaining;
  textset_Subtract(remaining, added, ignored);
  added = remaining;
  return 0;
}

int cmd_CompareDirectoryWithVersion(const char* context, std::string_view product, std::string_view directory,
                                    std::string_view version, const IgnorePatterns& patterns, TextSet& added,
                                    TextSet& ignored, TextSet& changed) {
  CilModel model;
  if (cmd_OpenProduct(context, model, product, true) != 0) return -1;
  return cmd_CompareDirectory(context, product, version, directory, model, patterns, added, ignored, changed);
}
