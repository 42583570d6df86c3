// The process-wide state of the system layer, behind one accessor.
//
// Every cache of this layer (name encoding, home directory, user identity,
// the environment table, the temporary-name counter) lives here so that
// tests can put back the state of a fresh process with sys_ResetForTests.
#pragma once

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

// A directory's identity and modification time: its names change only with
// a new modification time.
struct DirStamp {
  unsigned long long device = 0, inode = 0;
  long long mtime_sec = 0, mtime_nsec = 0;
  bool operator==(const DirStamp&) const = default;
};

// A directory's names by their folded form, each key's names in byte order;
// exact while the directory's stamp is the one recorded.
struct DirIndex {
  std::string native;
  DirStamp stamp;
  std::unordered_map<std::string, std::vector<std::string>> names;
  unsigned long long used = 0;
  // Listed well after the directory's last change: a file system with
  // coarse times gives a change in the same tick as that one the same
  // time, so an index listed within the tick may lack a name another
  // process made just after the listing.
  bool settled = false;
  // The round of checks (check_round.h) in which the stamp was last found
  // to hold; within it the index is used without asking again. Changed by
  // this process in that round: the stamp is taken when the round ends.
  unsigned long long checked_round = 0;
  bool changed_in_round = false;
};

struct SysState {
  int names_utf8 = -1;  // -1 not read yet
  unsigned temp_counter = 0;
  bool home_known = false;
  std::string home;
  bool user_known = false;
  std::string user_id;
  bool host_known = false;
  std::string host;
  // The file-creation mask, -1 until first read; only this process changes
  // it, and only through sys_SetUmask, which keeps this copy.
  int umask = -1;
  // Every environment variable the program has set or read, in the system's
  // 8-bit form; names compare ignoring case.
  std::vector<std::pair<std::string, std::string>> env_table;
  // The directories the case-insensitive lookup indexed, by kernel path.
  std::unordered_map<std::string, DirIndex> dir_indexes;
  unsigned long long index_clock = 0;
  unsigned long long dir_reads = 0;
  // The names typed with a trailing dot on a component that the live
  // SysTypedName scopes keep: each such component's prefix, in the
  // kernel's form with its dots (one entry a scope that holds it).
  std::vector<std::string> typed_dotted;
};

SysState& sys_State();
void sys_ResetForTests();
