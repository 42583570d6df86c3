// Releasing a work version or a prerelease under a release name: the worker
// behind release product.
#include <algorithm>

#include "base/db/cil_files.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/commands/life.h"
#include "engine/cil/product_checks.h"
#include "engine/store/store_dirs.h"

namespace {

struct ReleasedDocument {
  std::string name;
  std::string old_id;
  std::string old_path;
  std::string new_path;
  std::string new_id;
};

// Checks a bound child product's version and answers whether it lists
// further products (the entry then becomes a product reference). -1 after a
// report.
int CheckChild(const char* context, std::string_view child, std::string_view location,
               std::string_view child_version, bool& has_products) {
  has_products = false;
  const std::string name(child);
  const std::string version(child_version);
  CilModel model;
  int loaded = 0;
  {
    SilenceScope quiet;
    loaded = model.Load(child, cil_ConvertPath(location), "", '\0');
  }
  if (loaded != 0) {
    msg_ReportF(MSG_ERROR, "%s: unknown product: %s", context, name);
    return -1;
  }
  if (model.FindVersion(version) != 0) {
    msg_ReportF(MSG_ERROR, "%s: unknown version: (%s;%s)", context, name,
                version);
    return -1;
  }
  if (model.IsWorkVersion()) {
    msg_ReportF(MSG_ERROR, "%s: version is not released: (%s;%s)", context, name,
                version);
    return -1;
  }
  if (model.IsPrerelease()) {
    msg_ReportF(MSG_ERROR, "%s: is a prerelease version : (%s;%s)", context, name,
                version);
    return -1;
  }
  if (!cil_SameName(model.VersionName(), version)) {
    msg_ReportF(MSG_ERROR, "%s: version is referenced by alias: %s", context, version);
    return -1;
  }
  if (model.FirstEntry() == 0) {
    do {
      if (model.EntryKind() != ENTRY_DOCUMENT) has_products = true;
    } while (!has_products && model.NextEntry() == 0);
  }
  return 0;
}

}  // namespace

int cmd_ReleaseVersion(const char* context, CilModel& model, LockList& locks,
                       std::string_view product, std::string_view version,
                       std::string_view release, bool delete_files, bool remove_directory) {
  if (model.FindVersion(version) != 0) return -1;
  const std::string line = model.VersionLine();
  const bool prerelease = model.IsPrerelease();
  const std::string ancestor = model.VersionAncestor();
  if (model.SetVersionName(release) != 0) return -1;

  if (prerelease) {
    model.SetVersionFlags("");
    if (model.FirstEntry() == 0) {
      do {
        if (model.EntryKind() == ENTRY_DOCUMENT && model.IsReleasedEntry()) model.SetEntryMark("");
      } while (model.NextEntry() == 0);
    }
    const std::string released_line = model.VersionText();
    if (model.FindVersion(line) == 0 && model.IsWorkVersion()) model.SetAncestor(release);
    life_SelectVersionText(model, released_line);
    return SaveCil(model, context);
  }

  const std::string released_line = model.VersionText();
  if (!ancestor.empty() && model.FindVersion(ancestor) == 0 && model.IsPrerelease()) {
    msg_ReportF(MSG_ERROR, "%s: a prerelease version exists: %s", context, ancestor);
    return -1;
  }
  life_SelectVersionText(model, released_line);

  // Documents changed in the work version get files of their own; the lines
  // of the others are kept as they are.
  std::vector<ReleasedDocument> documents;
  std::vector<std::string> kept;
  // Every document of the version, whose lock files lie in the work folder.
  std::vector<std::string> names;
  FileNumbers numbers(model);
  bool more = model.FirstEntry() == 0;
  while (more) {
    const int kind = model.EntryKind();
    if (kind == ENTRY_DOCUMENT) names.push_back(model.EntryName());
    if (kind == ENTRY_DOCUMENT && model.EntryFileNumber() > 0) {
      kept.push_back(model.EntryText());
    } else if (kind == ENTRY_DOCUMENT) {
      ReleasedDocument doc;
      doc.name = model.EntryName();
      doc.old_id = model.EntryVersionId();
      if (life_EntryPath(model, doc.old_path) != 0) return -1;
      const int number = numbers.Allocate(doc.name);
      if (number <= 0) {
        msg_ReportF(MSG_ERROR, "%s: could not allocate new file number", context);
        return -1;
      }
      if (model.SetFileNumber(number) != 0) return -1;
      if (life_EntryPath(model, doc.new_path) != 0) return -1;
      doc.new_id = model.EntryIdentity();
      documents.push_back(std::move(doc));
    } else {
      bool has_products = false;
      if (CheckChild(context, model.EntryName(), model.EntryLocation(), model.EntryBranch(),
                     has_products) != 0) {
        return -1;
      }
      if (model.SetEntryKind(has_products) != 0) return -1;
    }
    more = model.NextEntry() == 0;
  }

  // Single releases of documents now released with the whole version leave
  // the version that recorded them.
  if (life_FindNoLineVersion(model) == 0) {
    std::vector<std::string> remaining;
    if (model.FirstEntry() == 0) {
      do {
        if (std::find(kept.begin(), kept.end(), model.EntryText()) == kept.end()) {
          remaining.push_back(model.EntryText());
        }
      } while (model.NextEntry() == 0);
    }
    model.ClearEntries();
    for (const std::string& entry : remaining) model.AppendLine(entry);
    if (remaining.empty()) model.RemoveVersion();
  }
  if (model.FindVersion(release) != 0) return -1;

  // The model was loaded from the place the command found; its directories
  // are found from there, not by reading the product list again.
  const CilLocation place = cmd_PlaceOf(model);
  NewStoreFiles made(place, context);
  {
    ProductDirectory store(place, context);
    if (!documents.empty() && store.LiftProtection() != 0) return -1;
    for (const ReleasedDocument& doc : documents) {
      // A partial copy is ours as much as a whole one.
      made.Add(doc.new_path);
      // Documents of the line formats carry their identity inside: the
      // stored copy names the released version.
      if (life_StoreReleasedCopy(context, doc.old_path, doc.new_path, doc.new_id) != 0) return -1;
    }
  }

  const int saved = SaveCil(model, context);
  if (saved != 0) return saved;
  made.Keep();
  locks.UnlockAll(context);
  // Attribute records follow the cil: a failed save leaves them untouched.
  DocumentPairs moved;
  for (const ReleasedDocument& doc : documents) {
    std::string tail = doc.name.size() >= 4 ? doc.name.substr(doc.name.size() - 4) : "";
    for (char& c : tail) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (tail != ".OAF") moved.emplace_back(doc.name, doc.old_id);
  }
  life_MoveAttributesToProduct(context, product, place, line, moved);
  if (delete_files) {
    for (const ReleasedDocument& doc : documents) {
      StoreFile old(doc.old_path, context);
      old.Delete();
    }
  }
  VersionDirectory directory(place, line, context);
  if (delete_files || remove_directory) {
    life_DeleteVersionAttributes(context, product, place, line);
    // Only what the version itself made goes: a user's own files in the
    // folder (a draft, the backups update document kept, a folder) are no
    // part of the release, and nothing else holds a copy of them.
    if (life_ClearWorkFolder(context, directory.Directory(), names) != 0) return 0;
  }
  // The release is made once the cil is saved: a work directory left
  // behind (a file came into it meanwhile) is the user's to tidy, and a
  // failure here would only have the release tried again under its name.
  if (remove_directory && directory.Remove() != 0) {
    msg_ReportF(MSG_WARNING, "Directory %s was not successfully removed.",
                directory.Directory());
  }
  return 0;
}
