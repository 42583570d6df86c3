// check [view]: check all over the versions the products use, product
// paths followed.
#include "engine/commands/show.h"
#include "engine/commands/show_handlers.h"

int cmd_CheckViewHandler(const CommandArgs&, const char* name) { return cmd_CheckReferences(1, name); }
