#include "engine/commands/handlers.h"

// -2 asks the caller to end the session; the engine itself does nothing.
int cmd_ExitQuit(const CommandArgs&, const char*) { return -2; }
