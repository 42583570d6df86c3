#include "base/db/cil_cursor.h"
#include "engine/attribute_set.h"
#include "engine/commands/handlers.h"

// "put fileattribute <identity> <atr> <value>": the value replaces the
// attribute's values; a missing value is the empty text.
int cmd_PutFileAttributeHandler(const CommandArgs& args, const char* name) {
  CilCursor cursor;
  int result = cmd_FindDocumentRecord(ArgumentOr(args, 0), cursor, name);
  if (result != 0) return result;
  AttributeSet set(std::string(cursor.ProductEntry().Field1()), name);
  AttributeRecord* record = cmd_DocumentRecordFor(set, cursor, true, name);
  if (!record) return -1;
  record->SetMulti(ArgumentOr(args, 1), {ArgumentOr(args, 2)});
  return set.SaveAll();
}
