#include "engine/store/store_write.h"

#include <cerrno>
#include <cstdio>

#include "base/db/cil_record.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/files/whole_create.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_fd.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/text/message.h"

bool StoreText::Fits(std::string_view text) {
  if (text.size() > CilRecord::kMaxLine) {
    cil_ReportTooLong(text);
    failed_ = true;
    return false;
  }
  return true;
}

bool StoreText::Line(std::string_view text) {
  if (!Fits(text)) return false;
  std::string& copy = copies_.emplace_back();
  copy.reserve(text.size() + 2);
  copy.append(text).append("\r\n");
  runs_.push_back(SysBytes{copy.data(), copy.size()});
  size_ += copy.size();
  return true;
}

bool StoreText::KeptLine(std::string_view text) {
  if (!Fits(text)) return false;
  KeptRun(text.data(), text.size() + 2);
  return true;
}

std::string StoreText::Bytes() const {
  std::string out;
  out.reserve(size_);
  for (const SysBytes& run : runs_) out.append(static_cast<const char*>(run.data), run.size);
  return out;
}

int StoreText::WriteTo(int fd) const { return sys_WriteAll(fd, runs_); }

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
    msg_ReportF(MSG_ERROR, "Write file: %s: %s", target, sys_StrError(EINTR));
    return -1;
  }
  sys_CommitBegins();
  FileReplacement replacement;
  // The store's files are read only when they are regular files of their
  // own; a link planted in their place is not followed on the write either.
  replacement.RefuseLinks();
  replacement.WritesDescriptor();
  if (replacement.Open(target) != 0) {
    return -1;
  }
  // The whole file in one gathered write on the descriptor rather than
  // through the stream's small buffer: a version file grows with its
  // product, and most of its bytes go out from where they were read.
  if (text.WriteTo(replacement.Descriptor()) != 0) {
    msg_ReportF(MSG_ERROR, "Write file: %s: %s", replacement.TempName(),
                sys_StrError(errno));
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

int store_CreateFile(const std::string& target, const StoreText& text, bool read_only, UniqueFd& kept,
                     StoreFileStamp* written) {
  kept.reset();
  if (written) {
    *written = StoreFileStamp();
    written->path = target;
  }
  if (text.Failed()) return -1;
  // As for a replacement: the first store file written is where a signal
  // no longer stops the command.
  if (sys_StopRequested()) {
    msg_ReportF(MSG_ERROR, "Write file: %s: %s", target, sys_StrError(EINTR));
    return -1;
  }
  sys_CommitBegins();
  const unsigned mode = sys_NewFileMode() & (read_only ? ~0222u : ~0u);
  int error = 0;
  const int rc = rafcc_CreateWhole(target, text.Bytes(), mode, error, kept);
  if (rc == -2 || rc == -3) return rc;
  struct stat made {};
  if (rc != 0 || sys_FileStatus(kept.get(), made) != 0) {
    msg_ReportF(MSG_ERROR, "Write file: %s: %s", target, sys_StrError(rc != 0 ? error : errno));
    return -1;
  }
  if (written) {
    UniqueFd copy(sys_DupFd(kept.get()));
    if (copy) written->Take(std::move(copy), made);
  }
  return 0;
}
