// show conflicts <product> <version1> <version2>: the documents both
// versions changed since the junction, not marked as resolved.
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowConflictsHandler(const CommandArgs& args, const char* name) {
  return show_PrintComparison(args, name, kConflictingDocuments);
}
