// alias <name> <product> <version>: one more name for a version.
#include "base/text/message.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/name_rules.h"
#include "engine/change/product_change.h"

int cmd_AliasHandler(const CommandArgs& args, const char* name) {
  const std::string alias = ArgumentOr(args, 0);
  const std::string product = ArgumentOr(args, 1);
  const std::string version = ArgumentOr(args, 2);
  ProductChange change(name, product);
  if (change.Begin(std::string_view(version)) != 0) return -1;
  // The alias list lives on the version line in the product's main file,
  // which is written below: a work version's own lock does not cover it.
  if (change.LockMore(product, std::nullopt) != 0) return -1;
  if (change.Load(std::string_view(version)) != 0) return -1;
  if (!cmd_IsValidVersionName(alias, true)) {
    msg_ReportF(MSG_ERROR, "%s: illegal alias name: %s", name, alias);
    return -1;
  }
  CilModel& model = change.Model();
  const std::string target = model.VersionName();
  // Version names and aliases share one name space: a name may stand for
  // one version only.
  if (model.FindVersion(alias) == 0) {
    msg_ReportF(MSG_ERROR, "%s: alias exists: %s", name, alias);
    return -1;
  }
  if (model.FindVersion(target) != 0 || model.AddAlias(alias) != 0) return -1;
  const int saved = change.SaveMain();
  const int released = change.End();
  return saved != 0 ? saved : released;
}
