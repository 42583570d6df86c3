#include "engine/attributes/attribute_set.h"
#include "engine/commands/handlers.h"

// "delete fileattribute <identity> <atr>"
int cmd_DeleteFileAttributeHandler(const CommandArgs& args, const char* name) {
  DocumentAttributes document;
  int result = document.Open(ArgumentOr(args, 0), name, true);
  if (result != 0) return result;
  document.record->Remove(ArgumentOr(args, 1));
  return document.set->SaveAll();
}
