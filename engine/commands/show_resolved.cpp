// show resolved <product> <version1> <version2>: the conflicting documents
// that the second version's "vba.oaf" marks as resolved.
#include "engine/commands/compare.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowResolvedHandler(const CommandArgs& args, const char* name) {
  CompareSets sets;
  const int rc =
      cmd_CompareVersions(name, ArgumentOr(args, 0), ArgumentOr(args, 1), ArgumentOr(args, 2), sets, true);
  if (rc == 0) sets[kResolvedDocuments].Print();
  return rc;
}
