#include "engine/store_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "base/db/cil_record.h"
#include "base/names/path_parts.h"
#include "base/sys/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_fd.h"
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

std::string store_TempName(std::string_view target) {
  const PathParts parts = path_Split(target);
  return std::string(target.substr(0, parts.ext_start)) + ".tmp";
}

int store_ReplaceFile(const std::string& target, const StoreText& text, bool read_only) {
  if (text.Failed()) {
    return -1;
  }
  const std::string temp = store_TempName(target);
  // A stale temporary file of an earlier failed write is truncated; the
  // store's directories are not shared with others, and O_NOFOLLOW keeps a
  // planted link from redirecting the write.
  UniqueFd fd(sys_Open(temp, O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644));
  if (!fd) {
    msg_ReportF(MSG_ERROR, "Open file: %s: %s", temp.c_str(), sys_StrError(errno).c_str());
    return -1;
  }
  const std::string& bytes = text.Bytes();
  int failure = 0;
  if (sys_WriteFull(fd.get(), bytes.data(), bytes.size()) != 0) {
    failure = errno;
    msg_ReportF(MSG_ERROR, "Write file: %s: %s", temp.c_str(), sys_StrError(failure).c_str());
  } else if (::fsync(fd.get()) != 0) {
    // The rename must never publish content that is still only in memory.
    failure = errno;
    msg_ReportF(MSG_ERROR, "Flush file: %s: %s", temp.c_str(), sys_StrError(failure).c_str());
  } else if (::close(fd.release()) != 0) {
    failure = errno;
    msg_ReportF(MSG_ERROR, "Close file: %s: %s", temp.c_str(), sys_StrError(failure).c_str());
  }
  int error = 0;
  if (failure == 0 && rafcc_RenameFile(temp, target, error) != 0) {
    failure = error ? error : EIO;
  }
  if (failure != 0) {
    fd.reset();
    rafcc_SetProtection(temp, 0, 0);
    rafcc_DeleteFile(temp, 0);
    return -1;
  }
  if (read_only && rafcc_SetProtection(target, 1, 0) != 0) {
    return -1;
  }
  return 0;
}
