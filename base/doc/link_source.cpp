/*
 * Each ResolvePath call opens the source's one temporary file again and writes the target only for
 * the document.location name.
 */
#include "base/doc/link_source.h"

#include "base/sys/files/file_io.h"

int LinkSource::ResolvePath(std::string& out) {
  if (!file_) {
    auto made = std::make_unique<TempFile>();
    if (made->Create("js", ".tmp") != 0) return -1;
    // Kept only once Create succeeds, so after a failure the next call tries again.
    file_ = std::move(made);
  }
  SysFile file;
  if (rafcc_Open(file, file_->Path8(), 0, 1, 0, 0) != 0) return -1;
  if (name() == "javascript:document.location" && rafcc_Write(file, target_) != 0) return -1;
  if (rafcc_Close(file) != 0) return -1;
  out = file_->Path8();
  return 0;
}
