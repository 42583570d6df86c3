#include "engine/store_write.h"

#include <cerrno>
#include <cstdio>

#include "base/db/cil_record.h"
#include "base/sys/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_interrupt.h"
#include "base/text/message.h"

bool StoreText::Line(std::string_view text) {
  if (text.size() > CilRecord::kMaxLine) {
    cil_ReportTooLong(text);
    failed_ = true;
    return false;
  }
  bytes_.append(text);
  bytes_.append("\r\n");
  return true;
}

int store_ReplaceFile(const std::string& target, const StoreText& text, bool read_only,
                      StoreFileStamp* written) {
  if (written) {
    *written = StoreFileStamp();
    written->path = target;
  }
  if (text.Failed()) {
    return -1;
  }
  // The first store file written is the point from which a signal no longer
  // stops the command: the files written after it complete the change.
  if (sys_StopRequested()) {
    msg_ReportF(MSG_ERROR, "Write file: %s: %s", target.c_str(), sys_StrError(EINTR).c_str());
    return -1;
  }
  sys_CommitBegins();
  FileReplacement replacement;
  if (replacement.Open(target) != 0) {
    return -1;
  }
  const std::string& bytes = text.Bytes();
  // The whole file in one write(2) on the descriptor rather than through the
  // stream's small buffer: a version file grows with its product.
  if (sys_WriteFull(::fileno(replacement.File().get()), bytes.data(), bytes.size()) != 0) {
    msg_ReportF(MSG_ERROR, "Write file: %s: %s", replacement.TempName().c_str(),
                sys_StrError(errno).c_str());
    return -1;  // the replacement removes its temporary file
  }
  // Commit flushes the temporary file to the disk before the rename, so the
  // rename never publishes content that is still only in memory.
  UniqueFd kept;
  if (replacement.Commit(written ? &kept : nullptr) != 0) {
    return -1;
  }
  if (read_only && rafcc_SetProtection(target, 1, 0) != 0) {
    return -1;
  }
  // Stamped last, after the change of mode that moves the change time. A
  // stamp that cannot be taken stays "missing", which the file is not, so
  // it never matches.
  struct stat status {};
  if (written && kept && sys_FileStatus(kept.get(), status) == 0) {
    written->Take(std::move(kept), status);
  }
  return 0;
}
