// A document written as a whole or not at all.
//
// Life: Open (a sibling temporary file of the document's local file, made
// exclusively) -> node() written and closed by the caller -> Commit (renamed
// over the local file in one step, then stored through the document's
// source, which puts a web document back on its server). Without a Commit
// the temporary file is removed and the document stays as it was, so a run
// that fails half-way never leaves a cut target behind.
#pragma once

#include <memory>
#include <string>

#include "base/doc/doc_handle.h"
#include "base/sys/files/file_replace.h"

class StagedOutput {
 public:
  // 0; -1 when the document has no local file or the temporary file cannot
  // be made (reported).
  int Open(DocHandle& document, int kind);
  // Set before Open, for a document under a name the run made up rather
  // than one the user gave: only a regular file of its own is written
  // there, and a link, device, FIFO or socket under the name is refused.
  void OwnFileOnly() { own_file_only_ = true; }
  UncDocWriter* node() { return node_.get(); }
  // Closes the node if still open; 0 or the failure (the target unchanged).
  int Commit();
  // Whether Commit failed closing the node: the write of the last bytes,
  // where a full disk shows for a small document (said by the caller, who
  // knows the document's name); WriteError is then the system's reason, 0
  // when it gave none.
  bool CloseFailed() const { return close_failed_; }
  int WriteError() const { return write_error_; }

 private:
  DocHandle* document_ = nullptr;
  FileReplacement replacement_;
  std::unique_ptr<UncDocWriter> node_;
  bool own_file_only_ = false;
  bool close_failed_ = false;
  int write_error_ = 0;
};
