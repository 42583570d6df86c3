#include "engine/commands/lock_hint.h"

#include "base/db/lock.h"
#include "base/sys/files/file_io.h"

std::string life_OtherLockHint(const std::string& file, char other_kind) {
  // A lock list is a few short lines of a regular file, never read through
  // a link; anything else is not ours to read here.
  SysFile list;
  std::string message;
  int not_found = 0;
  if (rafcc_OpenReadNoLink(list, lock_EntryFileName(file, 0), message, not_found) != 0) return {};
  std::string line;
  bool held = false;
  for (int lines = 0; !held && lines < 1000 && rafcc_Read(list, line) == 0; ++lines) {
    held = !line.empty() && line[0] == other_kind;
  }
  if (!held) return {};
  return other_kind == 'w' ? " (it holds the lock that get document took: put document gives it back)"
                           : " (it holds the lasting lock that lock document took: unlock document gives it back)";
}
