#include "base/text/message.h"
#include "engine/commands/handlers.h"

// Rows whose handler is not part of this build answer like any failing
// command: a message at the error level and -1.
int cmd_NotAvailable(const CommandArgs&, const char* name) {
  msg_ReportF(MSG_ERROR, "%s: command not available in this build", name);
  return -1;
}
