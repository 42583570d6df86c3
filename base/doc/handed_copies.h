// The copies of documents that get document hands out, known again when
// put document is asked to remove one, or get document to write over one.
//
// A document another user holds is handed out as a read-only copy
// (doc_WorkingFile), under a name the user gave or a new temporary name.
// put document removes such a copy and nothing else: the name typed there
// may just as well be the user's own file, which must never go. The store's
// files have fixed formats with no room for copies, so what was handed out
// is written down outside the store, in this account's record of copies:
// the folder ".kivrasto-copies-<uid>" in the home folder (mode 0700), which
// outlives a restart of the machine and does not move with the temporary
// folder a command is given.
//
// A copy is known by what it is, not by the name it was given: its device
// and inode, with the modification time (to the nanosecond) and size get
// document left it with, so that a file the user wrote there since is not
// taken for it. The document is known by its folder (device and inode) and
// file name, which stay when another user changes the document and its
// file is replaced under its name.
//
// Each copy has an entry of its own, a small file named after the copy's
// device, inode and host ("<dev>-<ino>@<host>"), so that a get or a put
// reads and writes its own entry only, and costs the same whatever number
// of copies lie about. Entries are matched whole (host included): a home
// folder that several machines share holds each machine's entries apart.
//
// Life of an entry: written by doc_RecordHandedCopy once the copy is made,
// replacing any entry under its name (a copy gone since, whose inode the
// file system gave the new copy); read by HandedCopyEntry::Read when put
// document is given a file; dropped by Forget just before the copy is
// removed, while the copy still holds its inode, so that no other copy can
// have an entry under that name yet; put back by Restore when the copy
// could not be removed after all. An entry of a copy that went otherwise
// (removed by hand, or with the temporary folder at a restart) is replaced
// when a new copy gets its inode, or shed by the walk a get makes once a
// day over this host's entries. A folder or entry another account owns, or
// a link, is nobody's record of ours: neither read nor written.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "base/sys/files/record_folder.h"

// Writes down that `copy`, just made, is a copy of the document file
// `document`. When it cannot, a warning names the copy and the reason: the
// copy is still handed out, and put document will refuse to remove it.
void doc_RecordHandedCopy(const char* context, std::string_view copy, std::string_view document);

enum class HandedCopy {
  kCopy,     // a copy get document made of the document, as it made it
  kChanged,  // that copy, written since (its time or size moved)
  kUnknown,  // no copy of the document that get document made
};

// The entry of one file in the record of copies.
class HandedCopyEntry {
 public:
  // What the regular file of status `seen` (lstat) is to the document file
  // `document`. Nothing is reported.
  HandedCopy Read(const struct stat& seen, std::string_view document);
  // Where Read looked, and what kept it from knowing the file, for the
  // words of a refusal ("none recorded in <folder>", "the record of copies
  // <folder> belongs to another account").
  const std::string& Looked() const { return looked_; }
  // Drops the entry that Read found the copy by (after kCopy only).
  void Forget();
  // Puts that entry back, for a copy that is still there after all.
  void Restore();

 private:
  RecordFolder folder_;
  std::string key_;
  std::string text_;
  std::string looked_;
  bool found_ = false;
};

// The folder of this account's record of copies.
std::string doc_HandedCopiesFolder();

// What a name that holds no regular file holds, for the words of a
// refusal: "a folder", "a link", "a FIFO", "a device", ...
const char* doc_FileKind(mode_t mode);
