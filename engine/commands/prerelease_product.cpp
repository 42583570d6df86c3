// prerelease product <product> <line-of-dev> <version>: a copy of the line's
// last release, between that release and the line's work version.
#include "base/db/cil_record.h"
#include "base/text/message.h"
#include "engine/commands/life_handlers.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"

// Works by moving the model's current version: each look-up selects the version that the calls
// after it read or change, so their order matters. Every refusal comes before the first change to
// the model.
int cmd_PrereleaseProductHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  const std::string line = ArgumentOr(args, 1);
  const std::string prerelease = ArgumentOr(args, 2);
  // The name goes into a '-'-separated record like a release name does.
  if (cmd_CheckName(name, NameKind::kRelease, prerelease, true) != 0) return -1;

  ProductChange change(name, product);
  if (change.Begin(std::nullopt) != 0) return -1;
  if (change.Load(std::nullopt) != 0) return -1;
  CilModel& model = change.Model();
  if (model.FindVersion(prerelease) == 0) {
    msg_ReportF(MSG_ERROR, "%s: release version already exists: %s", name, prerelease);
    return -1;
  }
  if (model.FindLineVersion(line) != 0) {
    msg_ReportF(MSG_ERROR, "%s: line of development does not exist: %s", name, line);
    return -1;
  }
  // Stays empty when the line look-up lands on a version that is not a work version; below, only
  // its being non-empty matters.
  std::string work_line;
  if (model.IsWorkVersion()) {
    work_line = model.VersionText();
    const std::string ancestor = model.VersionAncestor();
    if (ancestor.empty()) {
      msg_ReportF(MSG_ERROR, "%s: no release version", name);
      return -1;
    }
    // Moves from the work version to its ancestor, the release to be copied.
    if (model.FindVersion(ancestor) != 0) {
      msg_ReportF(MSG_ERROR, "%s: version has unknown ancestor: %s", name, line);
      return -1;
    }
    if (model.IsPrerelease()) {
      msg_ReportF(MSG_ERROR, "%s: a prerelease version already exists: %s", name,
                  model.VersionName());
      return -1;
    }
  }
  // Current here is the work version's ancestor or, without a work version, what the line look-up
  // found.
  const std::string release = model.VersionName();
  if (model.AddVersion(model.VersionLine(), release, prerelease, false, true) != 0) return -1;
  if (model.SetVersionFlags("1") != 0) return -1;
  // The current version has moved since the first look-up, so the work version is found again
  // before its ancestor changes. With work version W on 2.0 and prerelease 2.1, the chain becomes
  // 2.0, 2.1, W.
  if (!work_line.empty() && model.FindLineVersion(line) == 0 && model.IsWorkVersion()) {
    model.SetAncestor(prerelease);
  }
  // The change is ended even when saving fails, and the save's error code takes precedence.
  const int saved = change.SaveMain();
  const int released = change.End();
  return saved != 0 ? saved : released;
}
