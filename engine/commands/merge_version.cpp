// merge version <product> <source version> <target version>: the target
// work version gets working copies of what the source (released or a work
// version) changed since their junction, their attributes copied along.
#include <sys/stat.h>

#include "base/db/cil_cursor.h"
#include "base/db/lock.h"
#include "base/doc/doc_handle.h"
#include "base/doc/typed_names.h"
#include "base/sys/file_tests.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "engine/commands/compare.h"
#include "engine/commands/merge.h"
#include "engine/commands/merge_handlers.h"
#include "engine/change/lock_list.h"
#include "engine/change/product_change.h"
#include "engine/store/store_dirs.h"

void DocVersionMap::Add(std::string_view name, std::string_view id) {
  std::string upper(name);
  cstr_ToUpper(upper);
  if (cstr_Match(upper, "*.OAF")) return;
  pairs_.emplace_back(std::string(name), std::string(id));
}

int cmd_CopyDocumentFile(const char* context, std::string_view product, std::string_view name,
                         std::string_view version, const std::string& target, std::string_view target_version,
                         std::string_view location) {
  const std::string identity =
      "(" + std::string(product) + ";" + std::string(version) + ")" + std::string(name);
  msg_ReportF(MSG_INFO, "Copy file %s", identity);
  LockList locks;
  // Someone may hold the working file (get document): the transient lock is
  // refused then, and that user's edits stay. The lock names the target's
  // version, whose lock by another user refuses it too.
  bool copied = !rafcc_Exists(target) ||
                locks.LockFile(context, target, true, product, target_version, location) == 0;
  copied = copied && doc_Copy(identity, target, nullptr, 0) == 0;
  copied = locks.UnlockAll(context) == 0 && copied;
  if (!copied) {
    msg_ReportF(MSG_ERROR, "%s: could not copy file: %s", context, identity);
    return 0;
  }
  return 1;
}

namespace {

struct Merge {
  const char* context;
  std::string product;
  std::string source;
  std::string target;
  CilModel& model;

  std::string Identity(const std::string& name) const {
    return "(" + product + ";" + target + ")" + name;
  }

  // The source's entry line of the name ("" when it holds none).
  std::string SourceLine(const std::string& name) {
    model.FindVersion(source);
    const std::string line = model.FindEntry(name, "", true) == 0 ? model.EntryText() : "";
    model.FindVersion(target);
    return line;
  }

  // The source's file of the name ("" when it holds none).
  std::string SourcePath(const std::string& name) {
    model.FindVersion(source);
    const std::string path = model.FindEntry(name, "", true) == 0 ? model.EntryPath() : "";
    model.FindVersion(target);
    return path;
  }

  // A new working version's file may find a file at its place that the
  // target's list names nowhere: the user's own, which the copy would
  // replace. It is kept first, as update document keeps one, and named;
  // one that holds the source's bytes already (a merge that stopped
  // midway left it) loses nothing. Anything but a regular file there is
  // left to the copy, which refuses it.
  int KeepFileInTheWay(const std::string& name, const std::string& path) {
    struct stat status {};
    if (sys_Stat(path, status, false) != 0 || !S_ISREG(status.st_mode)) return 0;
    const std::string from = SourcePath(name);
    if (!from.empty() && rafcc_CompareFiles(path, from) == 0) return 0;
    return doc_KeepFileInTheWay(context, path, path);
  }

  // Copies the source's document onto the target's current entry; `fresh`
  // for a working version made by this merge.
  int CopyToEntry(const std::string& name, bool fresh) {
    const std::string path = model.EntryPath();
    if (path.empty()) return -1;
    const std::string version = model.VersionName();
    if (fresh && KeepFileInTheWay(name, path) != 0) return -1;
    if (cmd_CopyDocumentFile(context, product, name, source, path, version, model.ProductLocation()) != 1) return -1;
    return 0;
  }

  int Create(const std::string& name) {
    if (model.AddDocumentVersionOnLine(name) != 0) {
      msg_ReportF(MSG_ERROR, "%s: could not copy file: %s", context, Identity(name));
      return -1;
    }
    msg_ReportF(MSG_INFO, "Create: (%s;%s)%s", product, target, name);
    return CopyToEntry(name, true);
  }

  // A stored copy in the target gets a new working version first; a
  // working copy is overwritten in place.
  int Update(const std::string& name) {
    const bool stored = model.EntryFileNumber() > 0;
    if (stored) {
      if (model.NewDocumentVersionOnLine() != 0) {
        msg_ReportF(MSG_ERROR, "%s: could not copy file: %s", context, Identity(name));
        return -1;
      }
      msg_ReportF(MSG_INFO, "Update: (%s;%s)%s", product, target, name);
    }
    return CopyToEntry(name, stored);
  }

  int ChangeDocuments(const TextSet& names) {
    for (const std::string& name : names) {
      model.FindVersion(target);
      const int rc = model.FindEntry(name, "", true) == 0 ? Update(name) : Create(name);
      if (rc != 0) return rc;
    }
    return 0;
  }

  int IntroduceProducts(const TextSet& names) {
    for (const std::string& name : names) {
      const std::string line = SourceLine(name);
      if (model.FindEntry(name, "", true) == 0) model.RemoveEntry();
      if (!line.empty() && model.AppendLine(line) != 0) return -1;
      msg_Report("Introduce product: " + name, MSG_INFO);
    }
    return 0;
  }

  void Remove(const TextSet& names, bool documents) {
    model.FindVersion(target);
    for (const std::string& name : names) {
      if (model.FindEntry(name, "", true) != 0) continue;
      model.RemoveEntry();
      if (documents) {
        msg_ReportF(MSG_INFO, "Delete: (%s;%s)%s", product, target, name);
      } else {
        msg_Report("Unintroduce product: " + name, MSG_INFO);
      }
    }
  }

  int Apply(const CompareSets& sets) {
    for (const std::string& name : sets[kNewDocuments]) {
      model.FindVersion(target);
      if (Create(name) != 0) return -1;
    }
    if (IntroduceProducts(sets[kNewProducts]) != 0) return -1;
    Remove(sets[kDeletedDocuments], true);
    Remove(sets[kDeletedProducts], false);
    if (ChangeDocuments(sets[kChangedDocuments]) != 0) return -1;
    if (IntroduceProducts(sets[kChangedProducts]) != 0) return -1;
    if (ChangeDocuments(sets[kResolvedDocuments]) != 0) return -1;
    return IntroduceProducts(sets[kResolvedProducts]);
  }
};

// The attributes of each merged document version follow it from where the
// source keeps them: a work version's own "dba.oaf", else the product's.
void CopyAttributes(const char* context, CilModel& model, const std::string& product,
                    const std::string& source_line, bool source_is_work, const std::string& target,
                    const DocVersionMap& map) {
  model.FindVersion(target);
  const std::string target_line = model.VersionLine();
  // The model was loaded from the place the command found.
  const CilLocation place = cmd_PlaceOf(model);
  const std::string product_directory = ProductDirectory(place, context).Directory();
  const std::string target_directory = VersionDirectory(place, target_line, context).Directory();
  const std::string source_directory = source_is_work ? VersionDirectory(place, source_line, context).Directory() : "";
  for (const DocVersionPair& from : map.Pairs()) {
    model.FindVersion(target);
    if (model.FindEntry(from.first, "", true) != 0) continue;
    const DocVersionPair to{from.first, model.EntryVersionId()};
    AttributeSet set(product, context);
    if (source_is_work) {
      set.CopyVersionToVersion(source_line, source_directory, target_line, target_directory, from, to);
    } else {
      set.CopyProductToVersion(product_directory, target_line, target_directory, from, to);
    }
  }
}

}  // namespace

int cmd_MergeVersion(const char* context, std::string_view product, std::string_view source,
                     std::string_view target) {
  ProductChange change(context, product);
  if (change.Begin(target) != 0) return -1;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(context, product, cursor, true) != 0) return -1;
  if (cmd_FindVersion(context, source, cursor) != 0) return -1;
  const CilRecord& found = cursor.Version();
  const bool source_is_work = found.IsWorkVersion();
  const std::string source_line(found.VersionLine());
  // The 'w' lock keeps a work source unchanged during the merge.
  VersionLock source_lock(product, source_line, cursor.ProductEntry().ProductLocation());
  if (source_is_work) {
    std::string state;
    if (source_lock.Take(1, state) != 0) {
      msg_ReportF(MSG_ERROR, "%s: version is %s: %s", context, state, source_line);
      return -1;
    }
  }
  CheckFlags flags;
  flags.must_be_work = true;
  if (change.Load(target, {}, {}, flags) != 0) return -1;
  CilModel& model = change.Model();

  CompareSets sets;
  const int compared = cmd_CompareVersions(context, product, source, target, sets, false);
  if (compared != 0) return compared;
  if (sets[kConflictingDocuments].Count() > 0) {
    sets[kConflictingDocuments].ReportEach("Unresolved conflict\t%s");
    return -1;
  }
  if (sets[kConflictingProducts].Count() > 0) {
    sets[kConflictingProducts].ReportEach("Unresolved conflict\t%s");
    return -1;
  }

  Merge merge{context, std::string(product), std::string(source), std::string(target), model};
  DocVersionMap map;
  for (const CompareSet set : {kNewDocuments, kChangedDocuments, kResolvedDocuments}) {
    model.FindVersion(source);
    for (const std::string& name : sets[set]) {
      if (model.FindEntry(name, "", true) == 0) map.Add(name, model.EntryVersionId());
    }
  }
  if (merge.Apply(sets) != 0) return -1;
  model.FindVersion(target);
  const int saved = change.SaveVersion();
  if (saved != 0) return saved;
  CopyAttributes(context, model, merge.product, source_line, source_is_work, merge.target, map);
  return change.End();
}

int cmd_MergeVersionHandler(const CommandArgs& args, const char* name) {
  return cmd_MergeVersion(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2));
}
