#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/attribute_set.h"
#include "engine/commands/handlers.h"

// "get fileattribute <identity> <atr>": the first value as one result line;
// an attribute that is not set prints nothing and fails.
int cmd_GetFileAttributeHandler(const CommandArgs& args, const char* name) {
  CilCursor cursor;
  int result = cmd_FindDocumentRecord(ArgumentOr(args, 0), cursor, name);
  if (result != 0) return result;
  AttributeSet set(std::string(cursor.ProductEntry().Field1()), name);
  AttributeRecord* record = cmd_DocumentRecordFor(set, cursor, false, name);
  if (!record) return -1;
  std::vector<std::string> values;
  result = record->GetMulti(ArgumentOr(args, 1), values);
  if (result == 0 && !values.empty()) msg_Output(values.front());
  return result;
}
