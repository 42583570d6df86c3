// tkdemo's panel scene (--panel): a modal panel built from toolkit calls.
#pragma once

#include <functional>
#include <string>

// Shows the panel modally and prints its events through `say` until it is
// closed; answers the program's exit code.
int tkdemo_RunPanel(const std::function<void(const std::string&)>& say);
