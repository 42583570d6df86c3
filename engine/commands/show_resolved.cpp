// show resolved <product> <version1> <version2>: the conflicting documents
// that the second version's "vba.oaf" marks as resolved.
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowResolvedHandler(const CommandArgs& args, const char* name) {
  return show_PrintComparison(args, name, kResolvedDocuments);
}
