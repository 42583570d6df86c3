// show conflicts <product> <version1> <version2>: the documents both
// versions changed since the junction, not marked as resolved.
#include "engine/commands/compare.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowConflictsHandler(const CommandArgs& args, const char* name) {
  CompareSets sets;
  const int rc =
      cmd_CompareVersions(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), sets, true);
  if (rc == 0) sets[kConflictingDocuments].Print();
  return rc;
}
