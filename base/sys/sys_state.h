// The process-wide state of the system layer, behind one accessor.
//
// Every cache of this layer (name encoding, home directory, user identity,
// the environment table, the temporary-name counter) lives here so that
// tests can put back the state of a fresh process with sys_ResetForTests.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A directory's sorted entries as last read, valid while the directory's
// identity and modification time stay the same.
struct DirListing {
  std::string native;
  unsigned long long device = 0, inode = 0;
  long long mtime_sec = 0, mtime_nsec = 0;
  std::vector<std::string> entries;
};

struct SysState {
  int names_utf8 = -1;  // -1 not read yet
  unsigned temp_counter = 0;
  bool home_known = false;
  std::string home;
  bool user_known = false;
  std::string user_id;
  // Every environment variable the program has set or read, in the system's
  // 8-bit form; names compare ignoring case.
  std::vector<std::pair<std::string, std::string>> env_table;
  // The directories the case-insensitive lookup read last (a few).
  std::vector<DirListing> listings;
};

SysState& sys_State();
void sys_ResetForTests();
