#include "base/text/message.h"
#include "engine/command_table.h"
#include "engine/commands/handlers.h"

// Prints "name usage" for every row in table order; the unnamed row of
// "set flags" gives a line of one blank.
int cmd_Help(const CommandArgs&, const char*) {
  for (const CommandRow& row : CommandTable) {
    std::string line(row.name);
    line += ' ';
    line += row.usage;
    msg_Output(line);
  }
  return 0;
}
