#include "compiler/lowest/staged_output.h"

int StagedOutput::Open(DocHandle& document, int kind) {
  document_ = &document;
  std::string target = document.PathName();
  if (target.empty()) return -1;
  // A document the run writes may be a device or a pipe ("-output=/dev/stdout").
  replacement_.WritesOutput();
  if (replacement_.Open(target) != 0) return -1;
  // No host: the source must store the file only after it has replaced the
  // target, which Commit does.
  node_ = doc_NewFileWriter(nullptr, std::string_view(replacement_.TempName()), document.line_ends(), 0, 0, kind,
                            document.encoding());
  return 0;
}

int StagedOutput::Commit() {
  if (!node_) return -1;
  if (int rc = node_->Close()) return rc;
  node_.reset();
  if (replacement_.Commit() != 0) return -1;
  return document_->Commit();
}
