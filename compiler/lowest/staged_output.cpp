#include "compiler/lowest/staged_output.h"

#include <cerrno>

#include "base/names/uncdoc_nodes.h"

int StagedOutput::Open(DocHandle& document, int kind) {
  document_ = &document;
  std::string target = document.PathName();
  if (target.empty()) return -1;
  // A document the run writes may be a device or a pipe ("-output=/dev/stdout").
  if (own_file_only_) {
    replacement_.RefuseLinks();
  } else {
    replacement_.WritesOutput();
  }
  // Written under the name the run prints: "README.pri" is not "readme.pri".
  replacement_.KeepsSpelledName();
  if (replacement_.Open(target) != 0) return -1;
  // No host: the source must store the file only after it has replaced the
  // target, which Commit does.
  node_ = doc_NewReplacementWriter(replacement_, document.line_ends(), kind, document.encoding());
  return node_ ? 0 : -1;
}

int StagedOutput::Commit() {
  if (!node_) return -1;
  errno = 0;
  if (int rc = node_->Close()) {
    close_failed_ = true;
    write_error_ = errno;
    return rc;
  }
  node_.reset();
  if (replacement_.Commit() != 0) return -1;
  return document_->Commit();
}
