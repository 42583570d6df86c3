// set rootpath <product> <directory>: gives a product a new location in
// every entry that names it, in the product base and in every version of
// every product that lists it.
#include <sys/stat.h>

#include <set>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_location.h"
#include "base/db/collectors.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "engine/commands/hierarchy.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/change/product_change.h"
#include "engine/cil/product_checks.h"

namespace {

// The work versions of `parent` whose files list `product`, read without a
// lock: the caller locks them and asks again until the answer holds no
// version it has not locked.
std::vector<std::string> WorkVersionsListing(std::string_view parent, std::string_view product) {
  std::vector<std::string> versions;
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cmd_FindProduct("#", parent, cursor, true) != 0) return versions;
  while (cursor.NextNamedVersion() == 0) {
    if (!cursor.Version().IsWorkVersion()) continue;
    const std::string version(cursor.Version().VersionName());
    while (cursor.NextEntry() == 0) {
      if (cursor.Entry().IsEntry() && cil_SameName(cursor.Entry().EntryName(), product)) {
        versions.push_back(version);
        break;
      }
    }
  }
  return versions;
}

}  // namespace

int cmd_SetRootPathIn(std::string_view parent, std::string_view product,
                      std::string_view location, const char* context) {
  ProductChange change(context, parent);
  // The product's main file is locked first, for its released versions and
  // because every command that adds or removes a work version rewrites it:
  // while it is held, the list of work versions cannot change. The work
  // versions that list the product are then locked before anything is
  // loaded, so that no change made in between is lost on write.
  if (change.Begin(std::nullopt) != 0) return -1;
  if (!parent.empty()) {
    std::set<std::string> locked;
    for (;;) {
      bool more = false;
      for (const std::string& version : WorkVersionsListing(parent, product)) {
        if (!locked.insert(cil_FoldName(version)).second) continue;
        if (change.LockMore(parent, std::string_view(version)) != 0) return -1;
        more = true;
      }
      if (!more) break;
    }
  }
  if (change.Load(std::nullopt) != 0) return -1;
  CilModel& model = change.Model();

  bool released_changed = false;
  if (model.FirstVersion() == 0) {
    do {
      if (model.FindEntry(product, "", true) != 0 || model.EntryKind() == ENTRY_DOCUMENT) continue;
      if (model.EntryLocation() == location) continue;
      if (model.SetEntryLocation(location) != 0) return -1;
      if (parent.empty() || model.IsWorkVersion()) {
        if (change.SaveVersion() != 0) return -1;
      } else {
        released_changed = true;
      }
    } while (model.NextVersion() == 0);
  }
  cil_ForgetProduct(product);
  const int saved = released_changed ? change.SaveMain() : 0;
  const int released = change.End();
  return saved != 0 ? saved : released;
}

int cmd_SetRootPathHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  std::string location = ArgumentOr(args, 1);
  if (cmd_CheckDirectoryName(name, location) != 0 || cmd_CheckLocation(name, location) != 0) return -1;
  // The product is read from its new place from now on: a place that is no
  // directory would leave it unreadable ("unknown product") in every entry.
  int error = 0;
  const unsigned mode = sys_FileMode(rafcc_StripSeparator(location), error);
  if (error != 0 || !S_ISDIR(mode)) {
    msg_ReportF(MSG_ERROR, "%s: %s: cannot move the product to %s: %s", name, product.c_str(), location.c_str(),
                error != 0 ? sys_StrError(error).c_str() : "not a directory");
    return -1;
  }
  ParentCollector parents(product);
  const unsigned long long unread = cil_DamagedLists();
  CilSearch().SearchAll(parents);
  // A list the search could not read (reported) may name the product as
  // well: moved in the others alone, the product would have two places.
  if (cil_DamagedLists() != unread) return -1;
  int rc = 0;
  for (const std::string& parent : parents.TakeResult()) {
    if (cmd_SetRootPathIn(parent, product, location, name) != 0) rc = -1;
  }
  return rc;
}
