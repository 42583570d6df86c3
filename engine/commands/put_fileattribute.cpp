#include "engine/attributes/attribute_set.h"
#include "engine/commands/handlers.h"

// "put fileattribute <identity> <atr> <value>": the value replaces the
// attribute's values; a missing value is the empty text.
int cmd_PutFileAttributeHandler(const CommandArgs& args, const char* name) {
  DocumentAttributes document;
  int result = document.Open(ArgumentOr(args, 0), name, true);
  if (result != 0) return result;
  document.record->SetMulti(ArgumentOr(args, 1), {ArgumentOr(args, 2)});
  return document.set->SaveAll();
}
