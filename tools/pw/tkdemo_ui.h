// tkdemo's UI-object scene (--ui): a menu and a panel built by path
// through the script UI layer.
#pragma once

#include <functional>
#include <string>

// Shows the panel modally and prints where its controls are and, when it
// is closed with OK, the values read back through the paths; answers the
// program's exit code.
int tkdemo_RunUi(const std::function<void(const std::string&)>& say);
