// show path [<pathname>]: the named paths of the product base.
#include "base/text/message.h"
#include "engine/cil/cil_model.h"
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

// Loads the product base into a model and prints from its named values: for a given name the value
// alone, for an empty name a line with name and value for each. An unknown name is an error.
int cmd_ShowPath(std::string_view name, const char* context) {
  CilModel base;
  if (base.Load("", "", "w", '\0') != 0) {
    msg_ReportF(MSG_ERROR, "%s: error in cilbase.", context);
    return -1;
  }
  if (!name.empty()) {
    if (base.FindValue(name) != 0) {
      msg_ReportF(MSG_ERROR, "%s: path not found: %s", context, std::string(name));
      return -1;
    }
    msg_Output(base.ValueText());
    return 0;
  }
  // The first value is already selected here, so it is printed before stepping on; an empty list
  // still returns 0.
  if (base.FirstValue() == 0) {
    do {
      msg_Output(base.ValueName() + " " + base.ValueText());
    } while (base.NextValue() == 0);
  }
  return 0;
}

int cmd_ShowPathHandler(const CommandArgs& args, const char* name) {
  return cmd_ShowPath(ArgumentOr(args, 0), name);
}
