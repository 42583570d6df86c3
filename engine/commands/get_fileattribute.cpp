#include "base/text/message.h"
#include "engine/attributes/attribute_set.h"
#include "engine/commands/handlers.h"

// "get fileattribute <identity> <atr>": the first value as one result line;
// an attribute that is not set prints nothing and fails.
int cmd_GetFileAttributeHandler(const CommandArgs& args, const char* name) {
  DocumentAttributes document;
  int result = document.Open(ArgumentOr(args, 0), name, false);
  if (result != 0) return result;
  std::vector<std::string> values;
  result = document.record->GetMulti(ArgumentOr(args, 1), values);
  if (result == 0 && !values.empty()) msg_Output(values.front());
  return result;
}
