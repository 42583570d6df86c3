// The default of the root variable: the installation's own directory.
#pragma once

#include <string_view>

// When the variable is not set, sets it to the directory of the running
// program, with a last directory "bin" (any case) cut off: a program at
// <root>/bin/kivrasto gets <root>. Nothing when the program's directory
// cannot be found.
void env_SetDefaultRoot(std::string_view name);
