// show changed <product> <version1> <version2>: the documents the first
// version changed since the junction.
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowChangedHandler(const CommandArgs& args, const char* name) {
  return show_PrintComparison(args, name, kChangedDocuments);
}
