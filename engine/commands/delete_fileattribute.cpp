#include "base/text/message.h"
#include "engine/attributes/attribute_set.h"
#include "engine/commands/handlers.h"

// "delete fileattribute <identity> <atr>": an attribute that is not set is
// already as asked; that is said as a notice, and the answer is the save's.
int cmd_DeleteFileAttributeHandler(const CommandArgs& args, const char* name) {
  const std::string identity = ArgumentOr(args, 0);
  const std::string attribute = ArgumentOr(args, 1);
  DocumentAttributes document;
  int result = document.Open(identity, name, true);
  if (result != 0) return result;
  if (document.record->Remove(attribute) != 0) {
    msg_ReportF(MSG_WARNING, "%s: unknown attribute: %s: not set for %s", name, attribute, identity);
  }
  return document.set->SaveAll();
}
