#include "base/text/message.h"
#include "engine/attributes/attribute_set.h"
#include "engine/commands/handlers.h"

// "get fileattribute <identity> <atr>": the first value as one result line;
// an attribute that is not set fails, and says so.
int cmd_GetFileAttributeHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  const std::string attribute = ArgumentOr(args, 1);
  DocumentAttributes document;
  int result = document.Open(identity, name, false);
  if (result != 0) return result;
  std::vector<std::string> values;
  result = document.record->GetMulti(attribute, values);
  if (result != 0) {
    msg_ReportF(MSG_ERROR, "%s: unknown attribute: %s: not set for %s", name, attribute, identity);
    return result;
  }
  if (!values.empty()) msg_Output(values.front());
  return result;
}
