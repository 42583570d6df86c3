// Where the web client keeps its files: the home directory (ORVA_HOME) for
// its cookie store and page cache, or the cache directory (ORVA_CACHE).
// Both name directories and end in '/' as the web client sets them.
#pragma once

#include <string>

// 1 with the value of ORVA_HOME when it is set, else 0 with "".
int web_GetHomeDir(std::string& directory);
// The web client's home directory when ORVA_HOME is not set: the user's
// home directory followed by "orva/home/".
std::string web_DefaultHomeDir();
// When ORVA_HOME is not set, sets it in the process environment to
// web_DefaultHomeDir(). Every personal file of the program (the personal
// mount table among them) is then looked for there, no longer in the
// user's home directory.
void web_SetDefaultHome();
// 1 with the value of ORVA_CACHE when it is set, else 0 with "".
int web_GetCacheDir(std::string& directory);
