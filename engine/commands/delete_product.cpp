// delete product <product> [<version> [forced]]
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/db/cil_search.h"
#include "base/db/collectors.h"
#include "base/db/lock.h"
#include "base/db/owner_file.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "base/text/cstr.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/change/product_change.h"
#include "engine/cil/product_checks.h"
#include "engine/store/store_dirs.h"

namespace {

// The document versions with a file of their own in the current version.
std::vector<std::pair<std::string, std::string>> StoredDocuments(CilModel& model) {
  std::vector<std::pair<std::string, std::string>> out;
  if (model.FirstEntry() != 0) return out;
  do {
    if (model.EntryKind() != ENTRY_DOCUMENT || model.EntryFileNumber() <= 0) continue;
    const std::string name = model.EntryName();
    std::string upper = name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".OAF") == 0) continue;
    out.emplace_back(name, model.EntryVersionId());
  } while (model.NextEntry() == 0);
  return out;
}

}  // namespace

int cmd_DeleteVersion(std::string_view product, std::string_view version, bool check_referrers,
                      bool delete_files, bool remove_directory, const char* context) {
  const std::string product_name(product);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(context, product, cursor, false) != 0) return -1;
  const std::string location = cil_ConvertPath(cursor.ProductEntry().ProductLocation());
  if (cmd_FindVersion(context, version, cursor) != 0) return -1;
  const bool work = cursor.Version().IsWorkVersion();
  const std::string line(cursor.Version().VersionLine());
  const std::string found_name(cursor.Version().VersionName());

  if (check_referrers) {
    ReferrerCollector referrers(product, found_name);
    CilSearch().SearchAll(referrers);
    for (const std::string& item : referrers.Result()) {
      std::string referrer, referrer_version, kind;
      cil_SplitTriple(item, referrer, referrer_version, kind);
      if (kind == "R") {
        // The referrer alone does not tell the user what to change: the
        // empty one is the product list, named by its file (an empty "(;)"
        // names nothing), whose entry names the version as the product's
        // current one.
        const std::string held = "(" + product_name + ";" + found_name + ")";
        if (referrer.empty()) {
          msg_ReportF(MSG_ERROR,
                      "%s: parent version not a work version: the product list %s: it names %s as the "
                      "current version of %s (set version %s <other version> first)",
                      context, cil_BaseFileName(), held, product_name,
                      product_name);
        } else {
          msg_ReportF(MSG_ERROR,
                      "%s: parent version not a work version: (%s;%s): that released version holds %s "
                      "(the word forced deletes it all the same)",
                      context, referrer, referrer_version, held);
        }
        return -1;
      }
    }
  }

  ProductChange change(context, product);
  if (change.Begin(std::nullopt) != 0) return -1;
  VersionLock version_lock(product_name, line, location);
  if (work) {
    std::string state;
    if (version_lock.Take(1, state) != 0) {
      msg_ReportF(MSG_ERROR, "%s: version is %s: %s", context, state, line);
      return -1;
    }
  }
  if (change.Load(found_name) != 0) return -1;
  CilModel& model = change.Model();

  // Records of documents that leave the product with this version.
  DocumentPairs leaving;
  for (const auto& [name, id] : StoredDocuments(model)) {
    const std::string current = model.VersionText();
    bool elsewhere = false;
    for (const CilModel::Version& other : model.Versions()) {
      if (other.line != current && life_VersionHolds(other, name, id)) {
        elsewhere = true;
        break;
      }
    }
    if (!elsewhere) leaving.emplace_back(name, id);
  }

  // A work version's documents: their names, whose lock files lie in its
  // folder, and the working files of those it changed.
  std::vector<std::string> documents;
  std::vector<std::string> working;
  if (work && model.FirstEntry() == 0) {
    do {
      if (model.EntryKind() != ENTRY_DOCUMENT) continue;
      documents.push_back(model.EntryName());
      std::string path;
      if (model.EntryFileNumber() <= 0 && life_EntryPath(model, path) == 0) working.push_back(path);
    } while (model.NextEntry() == 0);
  }

  const std::string ancestor = model.VersionAncestor();
  model.RemoveVersion();
  // Children of the removed version descend from its ancestor now.
  if (model.FirstVersion() == 0) {
    do {
      if (cil_SameName(model.VersionAncestor(), found_name)) model.SetAncestor(ancestor);
    } while (model.NextVersion() == 0);
  }
  int rc = change.SaveMain();
  if (rc == 0) life_ForgetStoredAttributes(context, product, change.Place(), leaving);
  if (rc == 0 && work) {
    life_DeleteVersionAttributes(context, product, change.Place(), line);
    VersionDirectory directory(change.Place(), line, context);
    bool stays = false;
    if (delete_files || remove_directory) {
      // The cil locks go first: the work version's lock entry lies in the
      // directory about to be emptied.
      change.Locks().UnlockAll(context);
      for (const std::string& path : working) {
        StoreFile file(path, context);
        file.Delete();
      }
      // Only what the version made goes: a user's files in its folder are
      // no part of it, and nothing else holds a copy of them. The version
      // lock's list went with the version's files.
      stays = life_ClearWorkFolder(context, directory.Directory(), documents) != 0;
      version_lock.Gone();
    }
    // The deletion is made once the list is saved: a folder left behind is
    // the user's to tidy, and a failure here would have the deletion tried
    // again for a version that is gone.
    if (remove_directory && !stays) {
      if (directory.Remove() != 0) {
        msg_ReportF(MSG_WARNING, "Directory %s was not successfully removed.", directory.Directory());
      } else {
        version_lock.Gone();
      }
    }
  }
  const int released = change.End();
  return rc != 0 ? rc : released;
}

void cmd_UpdateParentEntryKind(const char* context, std::string_view parent, LockList& locks) {
  SilenceScope quiet;
  CilCursor cursor;
  if (parent.empty() || cursor.FindProduct(parent, false) != 0) return;
  std::string grandparent = cursor.GroupPath();
  const size_t slash = grandparent.rfind('/');
  if (slash != std::string::npos) grandparent = grandparent.substr(slash + 1);
  // The grandparent's file is written like any change of that product:
  // under its owner file first (this process may hold it already), so that
  // no other process changes the product in between.
  OwnerFile owner;
  if (!grandparent.empty() && cmd_AcquireProductLock(owner, context, grandparent) != 1) return;
  if (locks.LockCil(grandparent, context, std::string_view("#default"), false) != 0) return;
  CilModel model;
  if (model.Open(grandparent) != 0) return;
  const std::string current = model.DefaultVersion();
  if (!grandparent.empty()) {
    if (current.empty() || model.FindVersion(current) != 0 || !model.IsWorkVersion()) return;
  } else {
    model.FirstVersion();
  }
  if (model.FindEntry(parent, "", true) != 0) return;
  bool has_products = false;
  cmd_VersionHasProducts(parent, "", has_products);
  if (model.SetEntryKind(has_products) != 0) return;
  model.WriteVersionFile();
}

int cmd_DeleteWholeProduct(std::string_view product, const char* context) {
  const std::string name(product);
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct(context, product, cursor, false) != 0) return -1;
  if (cursor.NextNamedVersion() == 0) {
    msg_ReportF(MSG_ERROR, "%s: product is not empty: %s", context, name);
    return -1;
  }
  // The product is looked for in the product base only, so its entry lies
  // there.
  const std::string parent;

  // The product's owner file first, like every change of the product; then
  // the list that holds its entry.
  OwnerFile owner;
  if (cmd_AcquireProductLock(owner, context, product) != 1) return -1;
  cil_ForgetProduct(product);
  ProductChange change(context, parent);
  if (change.Begin(std::string_view("#default")) != 0) return -1;
  CheckFlags flags;
  flags.item_is_product = true;
  flags.exact_name = true;
  if (change.Load(std::nullopt, product, "", flags) != 0) return -1;
  CilModel& base = change.Model();

  std::string directory;
  if (cil_ProductDir(base.EntryName(), cil_ConvertPath(base.EntryLocation()), directory) != 0) {
    return -1;
  }
  life_DeleteProductAttributes(context, product, directory);
  int rc = 0;
  {
    ProductDirectory store(product, directory, context);
    store.LiftProtection();
    cmd_DeleteDirectoryFiles(directory, context);
    if (store.Remove() != 0) {
      msg_ReportF(MSG_WARNING, "Directory %s was not successfully removed.", directory);
      rc = -1;
    }
  }
  if (base.IsWorkVersion() || parent.empty()) {
    base.RemoveEntry();
    if (change.SaveVersion() != 0) rc = -1;
  }
  cmd_UpdateParentEntryKind(context, parent, change.Locks());
  const int released = change.End();
  return rc != 0 ? rc : released;
}

int cmd_DeleteProductHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  const std::string version = ArgumentOr(args, 1);
  if (version.empty()) return cmd_DeleteWholeProduct(product, name);
  const bool forced = cstr_CompareNoCase(ArgumentOr(args, 2), "forced") == 0;
  return cmd_DeleteVersion(product, version, !forced, true, true, name);
}
