// restore product <directory>: puts a version written by copy product back
// into its product, in the place its documents say it belongs.
#include "base/db/cil_files.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/change/product_change.h"
#include "engine/cil/product_checks.h"
#include "engine/store/store_dirs.h"

namespace {

struct DocId {
  std::string name;
  std::string branch;
  int number = 0;
};

bool ParseDoc(std::string_view line, DocId& out) {
  CilRecord record;
  record.Parse(line);
  if (!record.IsDocVersion()) return false;
  out.name = std::string(record.DocName());
  out.branch = std::string(record.DocBranch());
  out.number = std::atoi(std::string(record.DocNumber()).c_str());
  return true;
}

// newer: some common document is further on in `first`; older: further on
// in `second`. Documents are matched by their exact names.
void CompareVersions(const CilModel::Version& first, const CilModel::Version& second,
                     bool& newer, bool& older) {
  newer = older = false;
  std::vector<DocId> theirs;
  for (std::string_view line : second.entries) {
    DocId doc;
    if (ParseDoc(line, doc)) theirs.push_back(std::move(doc));
  }
  for (std::string_view line : first.entries) {
    DocId mine;
    if (!ParseDoc(line, mine)) continue;
    for (const DocId& other : theirs) {
      if (other.name != mine.name) continue;
      int order = 0;
      if (mine.branch.size() != other.branch.size()) {
        order = mine.branch.size() > other.branch.size() ? 1 : -1;
      } else if (mine.number != other.number) {
        order = mine.number > other.number ? 1 : -1;
      }
      if (order > 0) newer = true;
      if (order < 0) older = true;
      break;
    }
  }
}

std::string LineOf(const CilModel::Version& version) {
  CilRecord record;
  record.Parse(version.line);
  return std::string(record.VersionLine());
}

std::string NameOf(const CilModel::Version& version) {
  CilRecord record;
  record.Parse(version.line);
  return std::string(record.VersionName());
}

// Where the restored version goes: the index of the version it is inserted
// before (the count of versions for the end), or -1 after a report.
long Placement(const char* context, const CilModel::Version& restored,
               const std::vector<CilModel::Version>& target, std::string_view ancestor) {
  const std::string line = LineOf(restored);
  const long count = static_cast<long>(target.size());
  bool newer = false, older = false;
  bool ancestor_rule = false;
  for (long i = 0; i < count && !ancestor_rule; ++i) {
    if (!cil_SameName(LineOf(target[i]), line)) continue;
    CompareVersions(restored, target[i], newer, older);
    if (newer && older) {
      msg_ReportF(MSG_ERROR, "%s: conflicting version: %s", context, NameOf(target[i]));
      return -1;
    }
    if (newer) return i;
    if (!older) ancestor_rule = true;
  }
  if (!ancestor_rule) {
    for (long i = 0; i < count; ++i) {
      if (LineOf(target[i]).empty()) continue;
      CompareVersions(restored, target[i], newer, older);
      if (newer && !older) return i;
      if (!newer && !older) {
        ancestor_rule = true;
        break;
      }
    }
    if (!ancestor_rule) return count;
  }
  if (!ancestor.empty()) {
    for (long i = 0; i < count; ++i) {
      CilRecord record;
      record.Parse(target[i].line);
      if (!record.MatchesVersion(ancestor)) continue;
      CompareVersions(restored, target[i], newer, older);
      if (!older) return i;
      break;
    }
  }
  for (long i = 0; i < count; ++i) {
    if (!cil_SameName(LineOf(target[i]), line)) continue;
    CompareVersions(restored, target[i], newer, older);
    if (!newer && !older) return i;
    if (newer) {
      if (older) msg_ReportF(MSG_ERROR, "%s: conflicting versions", context);
      break;
    }
  }
  msg_ReportF(MSG_ERROR, "%s: could not decide where to restore product", context);
  return -1;
}

// The index of the work version on `line`, or -1.
long WorkVersionOf(const std::vector<CilModel::Version>& versions, const std::string& line) {
  for (size_t i = 0; i < versions.size(); ++i) {
    CilRecord record;
    record.Parse(versions[i].line);
    if (record.IsWorkVersion() && cil_SameName(record.VersionLine(), line)) return static_cast<long>(i);
  }
  return -1;
}

// The line of a document version of the target with the same name, number
// and branch ("" when there is none).
std::string SharedLine(const std::vector<CilModel::Version>& versions, const DocId& doc) {
  for (const CilModel::Version& version : versions) {
    for (std::string_view line : version.entries) {
      DocId other;
      if (ParseDoc(line, other) && other.name == doc.name && other.number == doc.number &&
          other.branch == doc.branch) {
        return std::string(line);
      }
    }
  }
  return {};
}

void SelectIndex(CilModel& model, size_t index) {
  model.FirstVersion();
  for (size_t i = 0; i < index; ++i) model.NextVersion();
}

size_t IndexOf(const CilModel& model, const std::string& line) {
  const auto& versions = model.Versions();
  for (size_t i = 0; i < versions.size(); ++i) {
    if (versions[i].line == line) return i;
  }
  return versions.size();
}

// --- The steps of restore product, in the order the handler takes them ---

// The version a copy directory holds, as read from its cil file.
struct RestoredCopy {
  std::string product;
  CilModel::Version version;
  std::string name;
  std::string ancestor;
  std::string aliases;  // comma-separated
};

// Reads the copy's cil file; -1 after a report when it is no copy of a
// version or names a document that could leave its directory.
int ReadCopy(const char* context, const std::string& directory, RestoredCopy& copy) {
  CilModel source;
  // A copy's list: its product record, then the version copied.
  if (source.ReadCilFile(directory + "cil.cil", CilListKind::kAny) != 0) return -1;
  copy.product = source.ProductName();
  if (copy.product.empty() || source.FirstVersion() != 0) {
    msg_ReportF(MSG_ERROR, "%s: illegal format in file %scil.cil", context, directory);
    return -1;
  }
  copy.version = source.Versions()[0];
  copy.name = source.VersionName();
  copy.ancestor = source.VersionAncestor();
  copy.aliases = source.VersionAliases();
  // Names from a copied file become store paths: none may leave its
  // directory.
  for (std::string_view line : copy.version.entries) {
    CilRecord record;
    record.Parse(line);
    if (!cil_IsSafeName(record.EntryName())) {
      msg_ReportF(MSG_ERROR, "%s: illegal document name: %s", context, std::string(record.EntryName()));
      return -1;
    }
  }
  return 0;
}

// Where the restored version goes in the target.
struct Place {
  long index = -1;          // the version it is inserted before (the count: the end)
  long work = -1;           // the work version of its line, -1 for none
  bool below_work = false;  // it was moved below that work version
};

// An archived version of the same name is replaced where it stands; any
// other version of that name refuses the restore. -1 after a report.
int FindPlace(const char* context, CilModel& target, const RestoredCopy& copy, Place& place) {
  if (target.FindVersion(copy.name) == 0) {
    if (!target.IsArchive()) {
      msg_ReportF(MSG_ERROR, "%s: release version is not unique: %s", context, copy.name);
      return -1;
    }
    place.index = static_cast<long>(IndexOf(target, target.VersionText()));
    target.RemoveVersion();
  } else {
    place.index = Placement(context, copy.version, target.Versions(), copy.ancestor);
    if (place.index < 0) return -1;
  }
  // A release is never newer than the work version of its line: the work
  // version is where the line goes on, so the release goes below it and
  // becomes its ancestor.
  place.work = WorkVersionOf(target.Versions(), LineOf(copy.version));
  place.below_work = place.work >= 0 && place.index <= place.work;
  if (place.below_work) place.index = place.work + 1;
  return 0;
}

// The restored version brings its aliases along: they leave the versions
// that carry them now.
void TakeAliases(CilModel& target, const std::string& aliases) {
  size_t start = 0;
  while (start <= aliases.size() && !aliases.empty()) {
    size_t end = aliases.find(',', start);
    if (end == std::string::npos) end = aliases.size();
    const std::string alias = aliases.substr(start, end - start);
    if (!alias.empty() && target.FindVersion(alias) == 0) target.RemoveAlias(alias);
    start = end + 1;
  }
}

// The entries the restored version gets. Documents the product holds
// already share its files; the others (`added`) get file numbers of their
// own once the version is in place, so they enter without one here.
int SortEntries(const CilModel& target, const CilModel::Version& restored, std::vector<std::string>& entries,
                std::vector<DocId>& added) {
  for (std::string_view line : restored.entries) {
    DocId doc;
    if (!ParseDoc(line, doc)) {
      entries.emplace_back(line);
      continue;
    }
    std::string shared = SharedLine(target.Versions(), doc);
    if (!shared.empty()) {
      entries.push_back(std::move(shared));
      continue;
    }
    CilRecord record;
    record.Parse(line);
    CilRecord fresh;
    if (fresh.SetDocVersion(record.DocName(), record.DocNumber(), record.DocBranch(), "",
                            record.DocReleaseMark()) != 0) {
      return -1;
    }
    entries.push_back(fresh.Format());
    added.push_back(doc);
  }
  return 0;
}

// Puts the version (without entries) at its place and gives it `entries`.
void InsertVersion(CilModel& target, CilModel::Version restored, long place,
                   const std::vector<std::string>& entries) {
  restored.entries.Clear();
  if (static_cast<size_t>(place) >= target.VersionCount()) {
    target.LastVersion();
    target.AdoptVersion(std::move(restored), false);
  } else {
    SelectIndex(target, static_cast<size_t>(place));
    target.AdoptVersion(std::move(restored), true);
  }
  for (const std::string& line : entries) target.AppendLine(line);
}

// The file a document has in the copy directory: its own name, or the
// short 8.3 name a copy made on a short-name file system gave it.
std::string CopiedFile(const std::string& directory, const std::string& document) {
  std::string from = directory + document;
  if (rafcc_Exists(from)) return from;
  const size_t dot = document.rfind('.');
  const std::string stem = document.substr(0, dot).substr(0, 8);
  const std::string ext = dot == std::string::npos ? "" : document.substr(dot + 1).substr(0, 3);
  return directory + stem + "." + ext;
}

// Each added document gets a file number and its stored file, copied from
// the copy directory; -1 after a report.
int StoreAddedDocuments(const char* context, const std::string& directory, CilModel& target,
                        const std::vector<DocId>& added, NewStoreFiles& made) {
  for (const DocId& doc : added) {
    const std::string id = doc.branch + std::to_string(doc.number);
    if (target.FindEntry(doc.name, id, true) != 0) return -1;
    const int number = target.AllocateFileNumber(doc.name);
    if (number <= 0) {
      msg_ReportF(MSG_ERROR, "%s: could not allocate new file number", context);
      return -1;
    }
    if (target.SetFileNumber(number) != 0) return -1;
    std::string path;
    if (life_EntryPath(target, path) != 0) return -1;
    const std::string from = CopiedFile(directory, doc.name);
    StoreFile old(path, context);
    if (old.Delete() != 0) return -1;
    made.Add(path);
    if (life_CopyFile(from, path) != 0) {
      life_ReportCopyFailure(context, from, path);
      return -1;
    }
    cmd_FileAction(context, path, FILE_ACTION_READ_ONLY);
  }
  return 0;
}

// The restored version descends from the next older one, and takes the
// place of that one as the ancestor of its own successors; an empty
// ancestor is no exception: the versions of the line that had none now
// descend from the restored one.
void RelinkAncestors(CilModel& target, const std::string& restored_line, const std::string& restored_name,
                     const Place& place) {
  const size_t at = IndexOf(target, restored_line);
  SelectIndex(target, at);
  const std::string ancestor =
      at + 1 < target.VersionCount() ? NameOf(target.Versions()[at + 1]) : std::string();
  target.SetAncestor(ancestor);
  const size_t restored_at = IndexOf(target, target.VersionText());
  const CilModel::Version restored_copy = target.Versions()[restored_at];
  const std::string restored_line_of = LineOf(restored_copy);
  for (size_t i = 0; i < target.VersionCount(); ++i) {
    if (i == restored_at) continue;
    const CilModel::Version& other = target.Versions()[i];
    CilRecord record;
    record.Parse(other.line);
    const bool its_work = place.below_work && static_cast<long>(i) == place.work;
    if (!its_work && !cil_SameName(record.VersionAncestor(), ancestor)) continue;
    bool newer = false, older = false;
    CompareVersions(other, restored_copy, newer, older);
    if (its_work || cil_SameName(record.VersionLine(), restored_line_of) || (newer && !older)) {
      SelectIndex(target, i);
      target.SetAncestor(restored_name);
    }
  }
}

}  // namespace

void cmd_CompareDocumentVersions(CilModel& first, CilModel& second, bool& newer, bool& older) {
  newer = older = false;
  if (!first.HasVersion() || !second.HasVersion()) return;
  const size_t a = IndexOf(first, first.VersionText());
  const size_t b = IndexOf(second, second.VersionText());
  CompareVersions(first.Versions()[a], second.Versions()[b], newer, older);
}

int cmd_RestoreProductHandler(const CommandArgs& args, const char* name) {
  std::string directory = ArgumentOr(args, 0);
  if (cmd_CheckDirectoryName(name, directory) != 0) return -1;
  if (directory.back() != '/') directory += '/';
  RestoredCopy copy;
  if (ReadCopy(name, directory, copy) != 0) return -1;

  ProductChange change(name, copy.product);
  if (change.Begin(std::nullopt) != 0) return -1;
  if (change.Load(std::nullopt) != 0) return -1;
  CilModel& target = change.Model();
  Place place;
  if (FindPlace(name, target, copy, place) != 0) return -1;

  ProductDirectory store(change.Place(), name);
  if (store.LiftProtection() != 0) return -1;
  TakeAliases(target, copy.aliases);
  std::vector<std::string> entries;
  std::vector<DocId> added;
  if (SortEntries(target, copy.version, entries, added) != 0) return -1;
  const std::string restored_line = copy.version.line;
  InsertVersion(target, std::move(copy.version), place.index, entries);
  NewStoreFiles made(change.Place(), name);
  if (StoreAddedDocuments(name, directory, target, added, made) != 0) return -1;
  RelinkAncestors(target, restored_line, copy.name, place);

  const int saved = change.SaveMain();
  if (saved == 0) made.Keep();
  store.RestoreProtection();
  const int released = change.End();
  return saved != 0 ? saved : released;
}
