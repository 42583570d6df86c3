#include "compiler/lowest/staged_output.h"

#include <cerrno>

#include "base/text/wstring.h"

int StagedOutput::Open(DocHandle& document, int kind) {
  document_ = &document;
  std::string target = document.PathName();
  if (target.empty()) return -1;
  // A document the run writes may be a device or a pipe ("-output=/dev/stdout").
  replacement_.WritesOutput();
  if (replacement_.Open(target) != 0) return -1;
  WString temp;
  temp.AssignBytes(replacement_.TempName());
  // No host: the source must store the file only after it has replaced the
  // target, which Commit does.
  node_ = doc_NewFileWriter(nullptr, temp, document.line_ends(), 0, 0, kind, document.encoding());
  return 0;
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
