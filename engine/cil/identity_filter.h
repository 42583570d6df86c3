// An entry filter that writes a document version's new identity into the
// documents it copies.
//
// Line-format documents (release 5 and 6) carry their own identity in an
// entry that begins with the word "%(%identity)"; when a version is copied
// to a new document version (release, new version), that entry must name
// the copy. Made per copy on the caller's stack, wrapping the reader of the
// old file (not owned; doc_Copy sets it for the time of a copy); Init sets
// the document kind and the identity.
#pragma once

#include <string>

#include "base/doc/doc_handle.h"

class IdentityFilter : public CopyFilter {
 public:
  explicit IdentityFilter(EntryHandler* reader = nullptr) : reader_(reader) {}

  // `kind` as lfmt_DetectKind answers it (4 release 5, 5 release 6, 3 other).
  void Init(int kind, std::string identity) {
    kind_ = kind;
    identity_ = std::move(identity);
  }
  // With it, the second flag of every entry passed on is cleared (a copy
  // is a new document version, not the old one's continuation).
  void ClearSecondFlag(bool clear) { clear_second_flag_ = clear; }

  // 1 when the document must be copied entry by entry through this filter
  // (line formats); other documents are copied as files.
  int NeedsEntryCopy() const { return kind_ == 4 || kind_ == 5 ? 1 : 0; }
  int NeedsEntryCopy(std::string_view) override { return NeedsEntryCopy(); }
  void SetEntrySource(EntryHandler* source) override { reader_ = source; }

  int NextEntry(DocEntry& entry) override;

 private:
  EntryHandler* reader_;
  int kind_ = 0;
  std::string identity_;
  bool clear_second_flag_ = false;
};
