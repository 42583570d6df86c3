// The levels of the mount tables and the edits of one level's file.
//
// Three levels, each in its own file (ConvertTable::FileName): 1 PERSONAL
// ("mount.cfg" at home), 2 PROJECT ("ORVA_PROJ:pcmount.cfg"), 3 COMPANY
// ("ORVA_COMPANY:pcmount.cfg"); a level whose variable is not set has no
// file.
//
// An edit reads the level's file as lines, changes it line by line and
// replaces the file in one rename (its mode kept): every line the user wrote
// stays as it was, blank lines, rejected lines, trailing comments and a
// UTF-8 byte-order mark at its start too;
// -add appends one "from to" line, -delete drops the one line that made
// the entry.
//
// A local level file is edited under a lock file beside it (lock_file.h),
// taken before the file is read and given back after the rename, so that
// runs at once change it one after the other and none writes back a table
// without another's change; a run that cannot have the lock in time changes
// nothing and says so.
//
// A level file named by URL (ORVA_PROJ=http://host/proj/) is a web
// document: an edit locks it on the server before reading it, so that no
// one changes it between the read and the write, stores it back under that
// lock, and gives the lock back whatever happened.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/names/convert_table.h"
#include "base/sys/dir_lift.h"
#include "base/sys/files/lock_file.h"

class DocHandle;

// "PERSONAL", "PROJECT" or "COMPANY"; any level other than 2 or 3 is
// PERSONAL.
const char* mount_level_name(int level);

// Calls `visit` with (from, to) for each pair of the level in table order; a
// non-zero answer stops the walk with -1. Else 0.
using MountVisitor = std::function<int(const FileSpec& from, const FileSpec& to)>;
int mount_visit_level(const ConvertTable& table, const MountVisitor& visit, int level);

// A byte no text file holds (ESC introduces a 16-bit character of a name in
// the system's 8-bit form): a level file with one is not a table whose lines
// merely fail to parse but some other file at the table's name, and no
// entry porwick adds holds one.
bool mount_is_control_byte(unsigned char byte);
// GS and US, which the documents' flat form carries as text: every program
// reads a table line that holds one as the entry's bytes, so such a level
// file is still a table, one porwick names the line of and can mend.
bool mount_is_flat_separator(unsigned char byte);

// 1 when the file specification's text is the text: the same length and
// equal by the comparison of its own syntax class.
bool mount_same_spec(const FileSpec& spec, std::string_view text);

// Removes the first pair of the level whose from equals `from` and, when
// `to` is not empty, whose to equals `to`, both as typed (in the locale's
// encoding). No match is no error. -1 for an empty from, else 0; `removed`
// gets the pair's index among the level's pairs, or stays -1.
int mount_delete_entry(ConvertTable& table, std::string_view from, std::string_view to, int level, int& removed);

struct MountLine {
  std::string text;  // without its line end
  std::string end;   // "\n", "\r\n", "\r" or "" for a last line without one
  bool entry = false;  // the line made a pair of the level
};

// One level's file as lines, with the pairs its entry lines make.
class MountFile {
 public:
  explicit MountFile(int level);
  // Gives back the lock on the level file.
  ~MountFile();
  MountFile(const MountFile&) = delete;
  MountFile& operator=(const MountFile&) = delete;

  // 0, or -1 when the level has no file, its file cannot be read, or it
  // cannot be locked.
  int Load();
  // The local file the lines are written to: the level's file, or the
  // local copy of a web level file.
  const std::string& local_path() const { return local_path_; }
  // The web document of a web level file; null for a local one.
  DocHandle* document() const { return document_.get(); }
  // Drops the line of the level's `index`-th pair.
  void RemoveEntryLine(int index);
  void Append(std::string_view text);
  ConvertTable& table() { return table_; }
  const std::string& path() const { return path_; }
  const std::vector<MountLine>& lines() const { return lines_; }
  // The UTF-8 byte-order mark the file starts with, or empty.
  const std::string& mark() const { return mark_; }

 private:
  // 0, or -1 (reported) for a local level file that no edit may replace.
  int CheckLocalKind() const;
  // Takes the lock of a local level file (`there`: the file exists); 0, or
  // -1 (reported).
  int LockLocal(bool there);

  int level_;
  std::string path_;
  std::string local_path_;
  std::unique_ptr<DocHandle> document_;
  bool locked_ = false;
  // A local level file's: the lock file goes before the folder's protection
  // comes back.
  std::optional<DirectoryLift> lift_;
  LockFile lock_;
  std::string mark_;
  std::vector<MountLine> lines_;
  ConvertTable table_;
};

// Replaces the level's file with the file's lines, through a sibling
// temporary file renamed over it (its mode kept); 0 or -1.
int mount_write_level(const MountFile& file);

// Why an entry of these words (the source and the target, each as typed,
// one argument each) cannot be added: a byte its line would not hold as
// written, named in the message "Add mount entry: <line>: holds ...", which
// is returned; empty when every byte is held. A name holds no white space
// (a blank, TAB, VT, FF, CR: the line parts its names there), no line feed
// and no other control byte but ESC, under a UTF-8 locale no byte that is
// no UTF-8 (the line would be read as Latin-1), and the source does not
// start with a byte-order mark (read as the file's, not the name's).
std::string mount_entry_refusal(const std::vector<std::string>& words);

// Appends the entry of `line` ("from to") to the level's file; the line is
// checked as a convert-table line first (its warnings are reported there),
// and one holding a control byte or a line feed is refused, naming it.
// 0 or -1.
int mount_add(std::string_view line, int level);
// Removes the first matching entry from the level's file. 0, or -1 (reported)
// when the file cannot be read or written or no entry matches; then the
// file stays as it was.
int mount_delete(std::string_view from, std::string_view to, int level);
