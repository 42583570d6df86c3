// Where the web client keeps its files: the home directory (ORVA_HOME) for
// its cookie store and page cache, or the cache directory (ORVA_CACHE).
// Both name directories and end in '/' as the web client sets them.
#pragma once

#include <string>

// 1 with the value of ORVA_HOME when it is set, else 0 with "".
int web_GetHomeDir(std::string& directory);
// When ORVA_HOME is not set, sets it in the process environment to the
// user's home directory followed by "orva/home/".
void web_SetDefaultHome();
// 1 with the value of ORVA_CACHE when it is set, else 0 with "".
int web_GetCacheDir(std::string& directory);
