// set rootpath <product> <directory>: gives a product a new location in
// every entry that names it, in the product base and in every version of
// every product that lists it.
#include <sys/stat.h>

#include <memory>
#include <set>
#include <vector>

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

// One parent's part of the move: its change held (owner file, locks, the
// load) and its versions set in memory; nothing is written until every
// parent got this far, so that a parent that fails leaves every list as it
// was.
struct ParentMove {
  std::unique_ptr<ProductChange> change;
  std::vector<int> work_versions;  // positions (FirstVersion, NextVersion) to write
  bool released_changed = false;
};

int PrepareMove(ParentMove& move, std::string_view parent, std::string_view product, std::string_view location,
                const char* context) {
  move.change = std::make_unique<ProductChange>(context, parent);
  ProductChange& change = *move.change;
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
  if (model.FirstVersion() != 0) return 0;
  int position = 0;
  do {
    const int at = position++;
    if (model.FindEntry(product, "", true) != 0 || model.EntryKind() == ENTRY_DOCUMENT) continue;
    if (model.EntryLocation() == location) continue;
    if (model.SetEntryLocation(location) != 0) return -1;
    if (parent.empty() || model.IsWorkVersion()) {
      move.work_versions.push_back(at);
    } else {
      move.released_changed = true;
    }
  } while (model.NextVersion() == 0);
  return 0;
}

int WriteMove(ParentMove& move) {
  ProductChange& change = *move.change;
  CilModel& model = change.Model();
  std::size_t next = 0;
  if (!move.work_versions.empty() && model.FirstVersion() == 0) {
    int position = 0;
    do {
      if (next == move.work_versions.size()) break;
      if (move.work_versions[next] != position++) continue;
      ++next;
      if (change.SaveVersion() != 0) return -1;
    } while (model.NextVersion() == 0);
  }
  return move.released_changed ? change.SaveMain() : 0;
}

}  // namespace

int cmd_SetRootPathIn(std::string_view parent, std::string_view product,
                      std::string_view location, const char* context) {
  ParentMove move;
  int rc = PrepareMove(move, parent, product, location, context);
  if (rc == 0) rc = WriteMove(move);
  cil_ForgetProduct(product);
  const int released = move.change->End();
  return rc != 0 ? rc : released;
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
    msg_ReportF(MSG_ERROR, "%s: %s: cannot move the product to %s: %s", name, product, location,
                error != 0 ? sys_StrError(error) : "not a directory");
    return -1;
  }
  // Nor may the new place lack the product's own list: every entry would
  // then name a product that is not there.
  std::string list;
  if (cil_ProductCilFile(product, cil_ConvertPath(location), list) != 0) return -1;
  if (!cil_FileExists(list)) {
    msg_ReportF(MSG_ERROR, "%s: %s: cannot move the product to %s: it does not hold the product: no %s", name,
                product, location, list);
    return -1;
  }
  ParentCollector parents(product);
  const unsigned long long unread = cil_DamagedLists();
  CilSearch().SearchAll(parents);
  // A list the search could not read (reported) may name the product as
  // well: moved in the others alone, the product would have two places.
  if (cil_DamagedLists() != unread) return -1;
  // Every parent is held, loaded and changed in memory before the first
  // list is written: a parent that fails (held by another process, not
  // found, not readable) then leaves every list as it was.
  std::vector<ParentMove> moves;
  int rc = 0;
  for (const std::string& parent : parents.TakeResult()) {
    moves.emplace_back();
    if (PrepareMove(moves.back(), parent, product, location, name) != 0) {
      rc = -1;
      break;
    }
  }
  for (ParentMove& move : moves) {
    if (rc == 0 && WriteMove(move) != 0) rc = -1;
  }
  cil_ForgetProduct(product);
  // Given back in the reverse order of taking.
  for (auto it = moves.rbegin(); it != moves.rend(); ++it) {
    if (it->change && it->change->End() != 0) rc = -1;
  }
  return rc;
}
