// The case-insensitive fallback's index of one directory's names.
//
// A name that does not exist as spelled is looked for ignoring case among
// the entries of its directory. Reading the directory for every such miss
// makes a session that creates thousands of files quadratic, so each
// directory's names are kept here folded, valid exactly while the directory
// keeps its identity and its modification time to the
// nanosecond. The directory's times are read before it is listed, so the
// kernel gives any later change a newer time; this process's own creates,
// renames and deletes update the index as they happen (DirIndexChange)
// instead of throwing it away.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The entry of the directory `native_dir` (a kernel path, "" for the current
// directory) that equals `wanted` (the system's form) ignoring case: the first
// such entry in byte order. 1 found, 0 none, -1 the directory cannot be read.
int sys_FindNoCase(const std::string& native_dir, const std::string& wanted, std::string& found);

// Keeps the index of a kernel path's directory exact across one change this
// process makes to that entry: construct before the change, and the entry's
// presence afterwards is put into the index when the object goes. When the
// directory had changed behind the index before, the index is dropped. The
// two-path form covers a rename: each directory is looked at once. A caller
// that knows how its change ended says so (Arrived, Left, Moved), which
// spares asking the kernel whether the entry is there.
class DirIndexChange {
 public:
  explicit DirIndexChange(const std::string& native_path);
  DirIndexChange(const std::string& native_from, const std::string& native_to);
  ~DirIndexChange();
  DirIndexChange(const DirIndexChange&) = delete;
  DirIndexChange& operator=(const DirIndexChange&) = delete;

  // The change made the (only) entry; took it away.
  void Arrived() { entries_[0].present = 1; }
  void Left() { entries_[0].present = 0; }
  // The rename succeeded: the first entry is gone, the second is there.
  void Moved() {
    entries_[0].present = 0;
    entries_[1].present = 1;
  }

 private:
  struct Entry {
    std::string dir, leaf;
    bool armed = false;
    int present = -1;  // -1 unknown: asked of the kernel
  };
  void Arm(Entry& entry, const Entry* checked);

  Entry entries_[2];
  int count_ = 0;
};

// The command has just asked the kernel about the directory `native_dir`
// for another reason (its protection, stat(2) following a link): when the
// directory's index has that very stamp, it counts as checked in this
// round, and the look-up ignoring case need not ask again.
void sys_DirIndexSeen(const std::string& native_dir, const struct stat& status);

// The kernel's names in a directory, without "." and ".."; 0 or -1.
int sys_ReadNativeDir(const std::string& native, std::vector<std::string>& names);
// The inode numbers of a directory's entries (without "." and ".."), in the
// kernel's order: which files it holds, whatever their names. 0, or -1.
int sys_ReadDirInodes(std::string_view directory, std::vector<std::uint64_t>& inodes);

// How many times this process has read a directory's entries; tests use it
// to show that the cost of a look-up does not grow with the directory.
unsigned long long sys_DirReadCount();

// The outermost round of checks ended (check_round.h): each index changed
// in it takes its directory's stamp as it is now.
void sys_DirIndexesRoundEnded();
