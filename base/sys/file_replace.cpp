#include "base/sys/dir_index.h"
#include "base/sys/file_replace.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/sys/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/sys/temp_names.h"
#include "base/text/message.h"

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Discard() {
  file_.Close();
  if (!temp_.empty()) {
    std::string native = sys_NativePath(temp_);
    DirIndexChange leaving(native);
    if (::unlink(native.c_str()) == 0) leaving.Left();
  }
  temp_.clear();
  lift_.reset();
}

int FileReplacement::Open(std::string_view target) {
  Discard();
  target_ = rafcc_TrimmedName(target);
  size_t slash = target_.find_last_of("\\/");
  std::string directory = slash == std::string::npos ? "./" : target_.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  // Replacing a file changes its directory (a temporary file, a rename),
  // which the store may keep read-only; a new file in a protected directory
  // stays refused.
  if (rafcc_Exists(target_)) {
    lift_.emplace(target_);
    if (!lift_->Ok()) {
      lift_.reset();
      return -1;
    }
  }
  // Without an extension the name carries the process id, so that the
  // temporary files of a process that was killed can be told apart.
  UniqueFd fd;
  temp_ = rafcc_CreateTempFile(fd, directory, base, "");
  if (temp_.empty()) return -1;
  std::string message;
  if (rafcc_FdOpen(temp_, fd.release(), "wb", file_, message) != 0) {
    msg_Report(message, MSG_ERROR);
    Discard();
    return -1;
  }
  return 0;
}

int FileReplacement::Commit(UniqueFd* kept) {
  if (!file_) return -1;
  std::FILE* stream = file_.get();
  bool written = std::fflush(stream) == 0 && (!sync_ || ::fsync(::fileno(stream)) == 0);
  int error = errno;
  UniqueFd duplicate;
  if (written && kept) {
    duplicate.reset(sys_DupFd(::fileno(stream)));
    written = static_cast<bool>(duplicate);
    error = errno;
  }
  struct stat old_target;
  bool replacing = sys_Stat(target_, old_target) == 0;
  if (written && private_) {
    // The rename carries an existing target's mode over: make that 0600
    // first, so the new content is never readable by others.
    if (replacing) ::chmod(sys_NativePath(target_).c_str(), 0600);
  } else if (written && !replacing) {
    // A new file gets the mode any new file gets, not the private one of the
    // temporary file.
    written = ::fchmod(::fileno(stream), static_cast<mode_t>(new_mode_.value_or(sys_NewFileMode()))) == 0;
    error = errno;
  } else if (written && ::geteuid() == 0 &&
             (old_target.st_uid != ::geteuid() || old_target.st_gid != ::getegid())) {
    // Root replacing a user's file leaves it that user's; the rename alone
    // would hand it to root.
    if (::fchown(::fileno(stream), old_target.st_uid, old_target.st_gid) != 0) {
      written = false;
      error = errno;
    }
  }
  if (file_.Close() != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    msg_ReportF(MSG_ERROR, "Write file: %s: %s", temp_.c_str(), sys_StrError(error).c_str());
    Discard();
    return -1;
  }
  int rename_error = 0;
  if (rafcc_RenameFile(temp_, target_, rename_error) != 0) {
    Discard();
    return -1;
  }
  temp_.clear();
  lift_.reset();
  if (kept) *kept = std::move(duplicate);
  return 0;
}
