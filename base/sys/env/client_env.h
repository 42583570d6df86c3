// Process settings that only the graphical client changes: the file
// creation mask and the last fallback of the home directory.
#pragma once

#include <string>

// Sets the file-creation mask; answers the previous one.
int sys_SetUmask(int mask);
// The account's home directory (from the account database of the effective
// user), or "" when it has none. Never fails.
std::string util_GetWindowsDir();
