// release product <product> <line-of-dev or prerelease> <rel-vers> [keeplock]
#include <sys/stat.h>

#include <cerrno>

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/lock.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/cstr.h"
#include "base/text/message.h"
#include "engine/commands/life.h"
#include "engine/commands/life_handlers.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"
#include "engine/cil/product_checks.h"

int cmd_ReleaseProductHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  std::string version = ArgumentOr(args, 1);
  const std::string release = ArgumentOr(args, 2);
  const bool keep_lock = cstr_CompareNoCase(ArgumentOr(args, 3), "keeplock") == 0;
  if (cmd_CheckName(name, NameKind::kRelease, release, true) != 0) return -1;

  CilLocation found;
  if (cmd_LocateProduct(name, product, found) != 0) return -1;
  // The release makes the store's directories writable and read-only again
  // around its writes; an account that may not change their protection
  // would make the release and leave them open. Refused before anything
  // is written.
  std::string store;
  if (cil_ProductDir(found.name, found.directory, store) != 0) return -1;
  for (const std::string& directory : {store, cil_CilDir(store)}) {
    struct stat status {};
    if (sys_Stat(rafcc_StripSeparator(directory), status) == 0 && !sys_MayChangeMode(status)) {
      msg_ReportF(MSG_ERROR, "%s: can not set protection for: %s: %s (it belongs to another account)", name,
                  directory, sys_StrError(EPERM));
      return -1;
    }
  }

  ProductChange change(name, product, found);
  if (change.Begin(std::nullopt) != 0) return -1;

  // The version as the product spells it, and whether it is a work version,
  // from the product's own file at the place the change found.
  const CilLocation& place = change.Place();
  const std::string& location = place.directory;
  CilCursor cursor;
  const unsigned long long damaged = cil_DamagedLists();
  if (cursor.AtProductEntry(place.entry) != 0) {
    // A damaged list has been reported; the product is not unknown.
    if (cil_DamagedLists() == damaged) msg_ReportF(MSG_ERROR, "%s: unknown product: %s", name, product);
    return -1;
  }
  bool work = false;
  while (cursor.NextNamedVersion() == 0) {
    const CilRecord& record = cursor.Version();
    if (cil_SameName(record.VersionName(), version)) {
      version = std::string(record.VersionName());
      work = record.IsWorkVersion();
      break;
    }
  }
  // Made after the change, so that an early return gives it back before
  // the change's cil locks and owner file.
  VersionLock version_lock(product, version, location);
  if (work) {
    std::string state;
    // Locked first, checked after: a writer of the version (an attribute
    // file) that took its file's lock before this one finishes, and is in
    // the release, instead of refusing it.
    if (version_lock.Take(-1, state) != 0) {
      msg_ReportF(MSG_ERROR, "%s: version is %s: %s", name, state, version);
      // Whose version lock it is, and where, so that it can be asked about.
      std::string line;
      if (lock_QueryVersion(product, version, location, 'w', nullptr, &line, nullptr) == 1) {
        msg_ReportF(MSG_ERROR, "%s: %s: held by %s", name,
                    lock_VersionLockFile(product, version, location), lock_HolderText(line));
      }
      return -1;
    }
    // Writers into the work version (attribute files) that came before the
    // lock finish first; those that come after it refuse.
    std::string lock_file = lock_VersionLockFile(product, version, location);
    lock_file.resize(lock_file.size() - std::string_view("cillock.cil").size());
    int free = lock_WaitForWriters(lock_file, &state);
    const unsigned long long unread = cil_DamagedLists();
    if (free == 0) {
      free = lock_CheckVersion(product, version, keep_lock);
      if (free != 0) lock_StateText("", &state, free == -2 ? 5 : 0);
    }
    // A list the check could not read has been named as damaged: that is
    // the one cause, not the version's lock.
    if (free != 0 && cil_DamagedLists() != unread) return -1;
    if (free != 0) {
      msg_ReportF(MSG_ERROR, "%s: version is %s: %s", name, state, version);
      return -1;
    }
  }

  int rc = change.Load(std::string_view(version));
  CilModel& model = change.Model();
  if (rc == 0 && !model.IsWorkVersion() && !model.IsPrerelease()) {
    msg_ReportF(MSG_ERROR, "%s: version is not a work version: (%s;%s)", name, product,
                version);
    rc = -1;
  }
  if (rc == 0) {
    if (model.FindVersion(release) == 0) {
      msg_ReportF(MSG_ERROR, "%s: not a unique release version: %s", name, release);
      rc = -1;
    }
  }
  if (rc == 0) {
    rc = cmd_ReleaseVersion(name, model, change.Locks(), product, version, release, !keep_lock,
                            !keep_lock);
  }
  // The cil locks, then the version lock, and the owner file last.
  change.Locks().UnlockAll(name);
  // Without keeplock a successful release took the version's directory,
  // and its lock, with it.
  if (keep_lock || rc != 0) {
    std::string state;
    version_lock.Release(&state);
  } else {
    version_lock.Gone();
  }
  change.End();
  // The answer is whether the release is recorded: a lock that could not be
  // given back after the save has said so itself, and a failure here would
  // have the client and scripts take a recorded release for one that is not.
  return rc;
}
