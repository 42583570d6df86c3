// The named parts of a file or URL path, chosen by a mask.
//
// A path reads as: protocol ("http:", the text before the first ':' when it
// is longer than one character and holds no separator, so that a drive
// letter is not taken for it), server (two separators, the server name and
// the next separator), drive (a letter and ':' or '|'), directory (through
// the last separator), base name (up to the last '.'), extension (from the
// last '.' up to a ';' that starts a version number). '\' and '/' are both
// separators.
#pragma once

#include "base/text/wstring.h"

enum : int {
  PART_PROTOCOL = 1,
  PART_SERVER = 2,
  PART_DRIVE = 4,  // written with '|': "c|"
  PART_DIRECTORY = 8,
  PART_BASENAME = 16,
  PART_EXTENSION = 32,  // with its '.'; nothing when the name has none
};

// Appends the parts the mask selects to out, in the order above; answers
// the number of characters appended.
int path_SplitParts(const WString& path, int mask, WString& out);
