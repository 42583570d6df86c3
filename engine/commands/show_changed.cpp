// show changed <product> <version1> <version2>: the documents the first
// version changed since the junction.
#include "engine/commands/compare.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowChangedHandler(const CommandArgs& args, const char* name) {
  CompareSets sets;
  const int rc =
      cmd_CompareVersions(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), sets, true);
  if (rc == 0) sets[kChangedDocuments].Print();
  return rc;
}
