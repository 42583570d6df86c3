// The copies of documents that get document hands out, known again when
// put document is asked to remove one.
//
// A document another user holds is handed out as a read-only copy
// (doc_WorkingFile), under a name the user gave or a new temporary name.
// put document removes such a copy and nothing else: the name typed there
// may just as well be the user's own file, which must never go. The store's
// files have fixed formats with no room for copies, so what was handed out
// is written down outside the store, in this account's list of copies in
// the temporary directory ("kivrasto-copies-<uid>", mode 0600): the place
// every account can write and where the copies without a given name lie.
//
// A copy is known by what it is, not by the name it was given: its device
// and inode, with the modification time and size get document left it
// with, so that a file the user wrote there since is not taken for it. The
// document is known by its folder (device and inode) and file name, which
// stay when another user changes the document and its file is replaced
// under its name.
//
// Life of an entry: written by doc_RecordHandedCopy when the copy is made;
// asked by doc_HandedCopy when put document is given a file; dropped by
// doc_ForgetHandedCopy once the copy is removed, or by any later write of
// the list once its copy is no longer under its name. The list is replaced
// whole (a sibling renamed over it) under a lock file beside it, so two
// commands of the account never lose each other's entries, and a reader
// sees the old list or the new one. A list another account owns is nobody's
// record of ours: it is neither read nor written.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

// Writes down that `copy`, just made, is a copy of the document file
// `document`. When it cannot, a warning names the copy and the reason: the
// copy is still handed out, and put document will refuse to remove it.
void doc_RecordHandedCopy(const char* context, std::string_view copy, std::string_view document);

enum class HandedCopy {
  kCopy,     // a copy get document made of the document, as it made it
  kChanged,  // that copy, written since (its time or size moved)
  kUnknown,  // no copy of the document that get document made
};
// What the regular file of status `seen` (lstat) is to the document file
// `document`. Nothing is reported.
HandedCopy doc_HandedCopy(const struct stat& seen, std::string_view document);

// Drops the entry of the removed copy whose status was `seen`. A list that
// cannot be written keeps it until a later write finds the copy gone.
void doc_ForgetHandedCopy(const struct stat& seen);

// The list of this account's copies.
std::string doc_HandedCopiesList();
