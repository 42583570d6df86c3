#include "engine/commands/lock_hint.h"

#include <fstream>

#include "base/db/lock.h"

std::string life_OtherLockHint(const std::string& file, char other_kind) {
  // A lock list is a few short lines; a longer one is not ours to read here.
  std::ifstream list(lock_EntryFileName(file, 0), std::ios::binary);
  std::string line;
  bool held = false;
  for (int lines = 0; !held && lines < 1000 && std::getline(list, line); ++lines) {
    held = !line.empty() && line[0] == other_kind;
  }
  if (!held) return {};
  return other_kind == 'w' ? " (it holds the lock that get document took: put document gives it back)"
                           : " (it holds the lasting lock that lock document took: unlock document gives it back)";
}
