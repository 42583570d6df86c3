// unalias <name> <product>: takes an alias away from the version that
// carries it.
#include "base/db/cil_record.h"
#include "base/text/message.h"
#include "engine/commands/hierarchy_handlers.h"
#include "engine/change/product_change.h"

namespace {

// The item of a ','-separated alias list that equals the name ignoring
// case, as the name was found; empty when there is none.
std::string AliasItem(std::string_view list, std::string_view name) {
  size_t start = 0;
  while (start <= list.size()) {
    size_t end = list.find(',', start);
    if (end == std::string_view::npos) end = list.size();
    const std::string_view item = list.substr(start, end - start);
    if (!item.empty() && cil_SameName(item, name)) return std::string(item);
    start = end + 1;
  }
  return {};
}

}  // namespace

int cmd_UnaliasHandler(const CommandArgs& args, const char* name) {
  const std::string alias = ArgumentOr(args, 0);
  const std::string product = ArgumentOr(args, 1);
  ProductChange change(name, product);
  if (change.Begin(std::string_view(alias)) != 0) return -1;
  if (change.LockMore(product, std::nullopt) != 0) return -1;
  if (change.Load(std::string_view(alias)) != 0) return -1;
  CilModel& model = change.Model();
  // The version was found by its name or by any alias, ignoring case; only
  // an alias may go, in whatever case it was written.
  const std::string item = AliasItem(model.VersionAliases(), alias);
  if (item.empty()) {
    msg_ReportF(MSG_ERROR, "%s: not an alias: %s", name, alias);
    return -1;
  }
  if (model.RemoveAlias(item) != 0) return -1;
  const int saved = change.SaveMain();
  const int released = change.End();
  return saved != 0 ? saved : released;
}
