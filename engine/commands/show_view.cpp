// show view: show all over the versions the products use, product paths
// followed.
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_ShowViewHandler(const CommandArgs&, const char*) { return cmd_ShowRecordNames(1); }
