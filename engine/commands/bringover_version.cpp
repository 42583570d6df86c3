// bringover version <product> <integration version> <environment version>:
// the environment (a work version) takes over, as entries, what the
// integration version (a release) changed since their junction. No file is
// copied: the environment then refers to the release's document versions.
#include "base/db/cil_record.h"
#include "base/db/lock.h"
#include "base/sys/file_tests.h"
#include "base/text/held_reports.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"
#include "engine/cil/cil_model.h"
#include "engine/cil/product_checks.h"
#include "engine/commands/compare.h"
#include "engine/commands/merge_handlers.h"
#include "engine/change/lock_list.h"
#include "engine/change/version_release_check.h"
#include "engine/store/store_dirs.h"

namespace {

// The integration version's entries of the names, whole lines, into the
// environment; `replace` removes the environment's entry of the name first.
int TakeEntries(CilModel& model, const std::string& integration, const std::string& environment,
                const TextSet& names, bool replace) {
  for (const std::string& name : names) {
    model.FindVersion(integration);
    if (model.FindEntry(name, "", false) != 0) continue;
    const std::string line = model.EntryText();
    model.FindVersion(environment);
    if (replace && model.FindEntry(name, "", false) == 0) model.RemoveEntry();
    if (model.AppendLine(line) != 0) return -1;
  }
  return 0;
}

int RemoveEntries(CilModel& model, const std::string& environment, const TextSet& names) {
  model.FindVersion(environment);
  for (const std::string& name : names) {
    if (model.FindEntry(name, "", false) == 0) model.RemoveEntry();
  }
  return 0;
}

// "wrong direction" alone leaves the user guessing: the message says where
// each version stands against the junction and which way changes can go.
void ReportWrongDirection(const char* context, const CilModel& model, const std::string& product,
                          const std::string& integration, const std::string& environment) {
  JunctionLines lines;
  if (cmd_DescribeJunction(model, integration, environment, lines) != 0) {
    msg_ReportF(MSG_ERROR, "%s: wrong direction: %s and %s share no ancestor", context, integration,
                environment);
    return;
  }
  const char* const i = integration.c_str();
  const char* const e = environment.c_str();
  const char* const p = product.c_str();
  if (cil_SameName(lines.line2, lines.junction_line)) {
    msg_ReportF(MSG_ERROR,
                "%s: wrong direction: bring-over takes a release of the junction's line (%s, junction %s) into a "
                "version branched from it, and here %s is on that line; bring over the other way (a release of "
                "line %s into a work version of line %s), or take %s's changes into %s with: merge version %s %s %s",
                context, lines.junction_line, lines.junction, e, e, lines.line1, i, e, p, i,
                e);
  } else {
    msg_ReportF(MSG_ERROR,
                "%s: wrong direction: bring-over takes a release of the junction's line (%s, junction %s) into a "
                "version branched from it, and %s (line %s) is not on that line; bring over a release of line %s, "
                "or take %s's changes into %s with: merge version %s %s %s",
                context, lines.junction_line, lines.junction, i, lines.line1,
                lines.junction_line, i, e, p, i, e);
  }
}

// A bring-over that leaves conflicts finishes (-2, not a failure to the
// object model and the console): a warning says what is left and how to
// resolve it, since the report lines alone do not.
void ReportConflicts(const char* context, CilModel& model, const std::string& product, const std::string& integration,
                     const std::string& environment, const CompareSets& sets) {
  const std::string marks = "(" + product + ";" + environment + ")vba.oaf";
  msg_ReportF(MSG_WARNING,
              "%s: unresolved conflicts left in (%s;%s): these changed in %s and in %s since their junction. "
              "Take %s's change into (%s;%s)'s copy by hand, then mark each resolved in %s (create document %s "
              "when it is missing) and bring over again:",
              context, product, environment, integration, environment,
              integration, product, environment, marks, marks);
  for (const auto& [set, kind] : {std::pair{kConflictingDocuments, "documents"}, std::pair{kConflictingProducts, "products"}}) {
    for (const std::string& name : sets[set]) {
      model.FindVersion(integration);
      CilRecord entry;
      const std::string id = model.FindEntry(name, "", false) == 0 && entry.Parse(model.EntryText()) == 0
                                 ? cmd_ConflictVersionId(entry)
                                 : "*";
      msg_ReportF(MSG_WARNING, "  put attribute %s %s/%s/conflict/version %s", marks, kind, name,
                  id);
      msg_ReportF(MSG_WARNING, "  put attribute %s %s/%s/conflict/resolved 1", marks, kind, name);
    }
  }
}

// Whether the product, read whole, no longer lists the environment as a
// work version. A product that cannot be read says nothing of the kind: a
// damaged list is its own fault, not a release's. Reports nothing.
bool GoneFromProduct(const std::string& product, const std::string& environment) {
  SilenceScope quiet;
  CilModel model;
  if (model.Open(product) != 0) return false;
  return model.FindVersion(environment) != 0 || !model.IsWorkVersion();
}

// Whether a release of the environment holds its version lock, or has
// taken it out of the product already (its directory goes after that).
bool BeingReleased(const std::string& product, const std::string& environment, const std::string& directory) {
  return lock_VersionInChange(directory) == 1 || GoneFromProduct(product, environment);
}

// Locks the environment's cil. A release of the environment that runs
// meanwhile takes its directory, lock lists and all, once it has taken the
// version out of the product: a lock taken then fails for want of its
// files, in the lock layer's words. The refusal says instead that the
// version is being released, as it does when the release holds the
// version's lock.
int LockEnvironment(const char* context, const std::string& product, const std::string& environment,
                    const std::string& directory, LockList& locks) {
  int error = 0;
  const bool had_directory = !directory.empty() && rafcc_IsDir(directory, error) == 1;
  HeldReports held;
  if (locks.LockCil(product, context, std::string_view(environment), true) == 0) return 0;
  if (had_directory && BeingReleased(product, environment, directory)) {
    held.Drop();
    cmd_ReportBeingReleased(context, product, environment);
  }
  return -1;
}

// Loads the product and finds the environment in it, a work version that
// no release holds.
int OpenEnvironment(const char* context, CilModel& model, const std::string& product,
                    const std::string& environment) {
  if (cmd_OpenProduct(context, model, product, true) != 0) return -1;
  if (model.FindVersion(environment) != 0) {
    msg_ReportF(MSG_ERROR, "%s: unknown version: %s", context, environment);
    return -1;
  }
  if (!model.IsWorkVersion()) {
    msg_ReportF(MSG_ERROR, "%s: environment must be in update state: %s", context, environment);
    return -1;
  }
  // A release of the environment takes the product's main file and the
  // version's write lock, not the environment's own cil lock taken before:
  // what this wrote once the release had read the version would be in no
  // release, in a directory about to go, and answered as done. Asked after
  // that lock, so that a release that comes later finds it and waits.
  if (lock_VersionInChange(VersionDirectory(cmd_PlaceOf(model), model.VersionLine(), context).Directory()) == 1) {
    cmd_ReportBeingReleased(context, product, environment);
    return -1;
  }
  return 0;
}

int Bringover(const char* context, const std::string& product, const std::string& integration,
              const std::string& environment, LockList& locks) {
  const std::string directory = VersionDirectory(product, environment, "", context).Directory();
  if (LockEnvironment(context, product, environment, directory, locks) != 0) return -1;
  CilModel model;
  {
    // The lock taken is the environment's own cil's (not the product's main
    // file) only when the product listed the environment as a work version.
    // A release that took the version's lock before it runs on until the
    // look for that lock after the load: it takes the version out of the
    // product and removes its directory while this loads them, and the load
    // fails in the file layer's words ("Open file: ...") or finds no such
    // work version. That failure is the release's refusal. A release that
    // comes after the look finds this lock and waits for it to go.
    const bool work = !locks.Keys().empty() && locks.Keys().front().back() != '#';
    HeldReports held;
    if (OpenEnvironment(context, model, product, environment) != 0) {
      if (work && !directory.empty() && BeingReleased(product, environment, directory)) {
        held.Drop();
        cmd_ReportBeingReleased(context, product, environment);
      }
      return -1;
    }
  }
  if (model.FindVersion(integration) != 0) {
    msg_ReportF(MSG_ERROR, "%s: unknown version: %s", context, integration);
    return -1;
  }
  if (model.IsWorkVersion()) {
    msg_ReportF(MSG_ERROR, "%s: integration version must be released: %s", context, integration);
    return -1;
  }
  if (cmd_CompareCloseness(context, model, integration, environment) != 1) {
    ReportWrongDirection(context, model, product, integration, environment);
    return -1;
  }
  CompareSets sets;
  const int compared = cmd_CompareVersions(context, product, integration, environment, sets, true);
  if (compared != 0) return compared;

  TextSet changed;
  textset_Union(changed, sets[kChangedDocuments], sets[kChangedProducts]);
  TextSet deleted;
  textset_Union(deleted, sets[kDeletedDocuments], sets[kDeletedProducts]);
  TextSet added;
  textset_Union(added, sets[kNewDocuments], sets[kNewProducts]);
  if (TakeEntries(model, integration, environment, changed, true) != 0 ||
      RemoveEntries(model, environment, deleted) != 0 ||
      TakeEntries(model, integration, environment, added, false) != 0) {
    msg_ReportF(MSG_ERROR, "%s: can not change version: %s", context, environment);
    return -1;
  }

  struct Line {
    CompareSet set;
    const char* format;
  };
  static constexpr Line kReport[] = {
      {kChangedDocuments, "Updated file\t%s"},
      {kChangedProducts, "Changed version of product\t%s"},
      {kNewDocuments, "New file\t\t%s"},
      {kNewProducts, "New product\t\t%s"},
      {kDeletedDocuments, "Deleted file\t\t%s"},
      {kDeletedProducts, "Deleted product\t\t%s"},
      {kResolvedDocuments, "Resolved document conflict\t%s"},
      {kResolvedProducts, "Resolved product conflict\t%s"},
      {kConflictingDocuments, "Unresolved document conflict\t%s"},
      {kConflictingProducts, "Unresolved product conflict\t%s"},
  };
  for (const Line& line : kReport) sets[line.set].PrintFormat(line.format);
  const auto count = [&sets](CompareSet documents) {
    return sets[documents].Count() + sets[documents + kNewProducts].Count();
  };
  const int conflicts = count(kConflictingDocuments);
  msg_ReportF(MSG_INFO, "%d updated, %d new, %d deleted, %d resolved, %d unresolved", count(kChangedDocuments),
              count(kNewDocuments), count(kDeletedDocuments), count(kResolvedDocuments), conflicts);
  int rc = 0;
  if (count(kChangedDocuments) + count(kNewDocuments) + count(kDeletedDocuments) + conflicts > 0) {
    model.FindVersion(environment);
    rc = model.WriteVersionFile();
  }
  if (rc == 0 && conflicts > 0) ReportConflicts(context, model, product, integration, environment, sets);
  return rc == 0 && conflicts > 0 ? -2 : rc;
}

}  // namespace

int cmd_BringoverVersionHandler(const CommandArgs& args, const char* name) {
  LockList locks;
  const int rc = Bringover(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), locks);
  const int unlocked = locks.UnlockAll(name);
  return rc != 0 ? rc : unlocked;
}
