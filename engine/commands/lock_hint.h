// What a refused unlock has to tell: the file may be locked all the same,
// by the other command pair (get document / put document take and give
// back a 'w' lock, lock document / unlock document a 'D' lock).
#pragma once

#include <string>

// " (it holds a lock that <taker> took: <giver> gives it back)" when the
// file's lock list holds a line of the other kind, else "".
std::string life_OtherLockHint(const std::string& file, char other_kind);
