// show status <product> <version>: Update for a work version, else
// Prerelease, Archive or Release by the version's state.
#include "base/db/cil_cursor.h"
#include "base/text/message.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowStatusHandler(const CommandArgs& args, const char* name) {
  const std::string* version = GetArgument(args, 1);
  if (!version) return -1;
  CilCursor cursor;
  const int found = show_FindVersion(name, cursor, ArgumentOr(args, 0), *version, false, true);
  if (found != 0) return found;
  const CilRecord& record = cursor.Version();
  if (record.IsWorkVersion()) {
    msg_Output("Update");
  } else if (record.FlagBit1()) {
    msg_Output("Prerelease");
  } else if (record.FlagBit2()) {
    msg_Output("Archive");
  } else {
    msg_Output("Release");
  }
  return 0;
}
