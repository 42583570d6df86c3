// A folder of this account's own in which the system keeps small records
// for the user outside any store, one file an entry (the copies get
// document handed out).
//
// Life: Open finds the folder (and makes it, mode 0700, when asked and
// absent) and holds it open; Read, Write and Remove then reach its entries
// through that descriptor, each by its name alone, so an event costs the
// same whatever number of entries the folder holds. The folder may lie
// where other accounts can write (a home folder that is a shared one): it
// is never opened through a link and is refused when another account owns
// it, and so is an entry, so no record is ever read from or written into a
// file another account chose.
//
// An entry appears whole: its text is written into a new unnamed file of
// the folder (where the file system has none, a private "<name>_<pid>.<n>"
// sibling), which then takes the name, replacing what had it. Names that
// start with a dot are the folder's marks (Due), not entries; Names walks
// the whole folder and is for a task that runs seldom (Due), never for
// one event.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/sys/sys_fd.h"

class RecordFolder {
 public:
  // Opens the folder `name` (the system's form), making it when `make` is
  // set and it is absent. 0; -2 when absent (without make); -1 with the
  // reason (a sentence naming the folder: a link, not a folder, another
  // account's, the system's error).
  int Open(std::string_view name, bool make, std::string& reason);
  // The folder's name as given to Open.
  const std::string& Name() const { return name_; }
  // The text of the entry, a regular file of this account's of at most
  // kMaxEntry bytes, never read through a link. 0; -2 when there is none;
  // -1 with the reason, naming the entry.
  int Read(std::string_view entry, std::string& text, std::string& reason, struct stat* status = nullptr) const;
  // Puts the text under the entry's name (mode 0600), replacing whatever
  // file was there. 0, or -1 with the reason, naming the entry.
  int Write(std::string_view entry, std::string_view text, std::string& reason) const;
  // Removes the entry (a link as a link). 0; -2 when there was none; -1.
  int Remove(std::string_view entry) const;
  // Removes the entry only while it is the very file whose status Read
  // gave: one another command wrote under the name since stays. 0; -2 when
  // it is not there or not that file; -1.
  int RemoveIfSame(std::string_view entry, const struct stat& read) const;
  // The names in the folder (without "." and ".."). 0, or -1.
  int Names(std::vector<std::string>& names) const;
  // Whether a task to be done at most once every `seconds` is due: the
  // entry `mark` (an empty file whose modification time is when the task
  // last became due) is absent or older. A due mark is set to now at
  // once, so that of commands running together one does the task. 1 due,
  // 0 not, -1 when the mark cannot be looked at or set.
  int Due(std::string_view mark, long seconds) const;

  static constexpr size_t kMaxEntry = 64 * 1024;

 private:
  UniqueFd fd_;
  std::string name_;
};
