// The default of the root variable: the installation's own directory.
#pragma once

#include <string_view>

// Sets the variable to the directory of the running program (its whole
// path), with a last directory "bin" (any case) cut off: a program at
// <root>/bin/kivrasto gets <root>. Without overwrite, a variable that is
// already set is kept. Nothing when the program's directory cannot be
// found.
void env_SetDefaultRoot(std::string_view name, bool overwrite = false);
