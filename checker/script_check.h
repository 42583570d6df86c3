// The script checker: compiles svx scripts exactly as the console program
// does (logical names, includes, declarations, semantic check in strict
// mode) and reports what the compiler reports, without running anything.
// It never opens the product database.
#pragma once

#include <string_view>

// command_line: the program's joined arguments. 0 when the start script
// (and the xuser script, when given) compiled, -1 otherwise; the messages
// are the compiler's. Without a script name the usage line goes to standard
// error and the answer is -1.
int scriptcheck_main(std::string_view command_line);
