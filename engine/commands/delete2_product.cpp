// delete2 product <product> <version>: a released version becomes an archive
// version, keeping its record but none of its entries.
#include "engine/commands/life_handlers.h"
#include "engine/change/product_change.h"

int cmd_Delete2ProductHandler(const CommandArgs& args, const char* name) {
  const std::string product = ArgumentOr(args, 0);
  const std::string version = ArgumentOr(args, 1);
  ProductChange change(name, product);
  if (change.Begin(std::nullopt) != 0) return -1;
  CheckFlags flags;
  flags.must_be_released = true;
  if (change.Load(std::string_view(version), std::nullopt, "", flags) != 0) return -1;
  CilModel& model = change.Model();
  model.ClearEntries();
  if (model.SetVersionFlags("2") != 0) return -1;
  const int saved = change.SaveMain();
  const int released = change.End();
  return saved != 0 ? saved : released;
}
