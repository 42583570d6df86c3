#include "base/sys/dir_index.h"
#include "base/sys/files/file_replace.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <utility>
#include <vector>

#include "base/sys/files/file_ops.h"
#include "base/sys/file_tests.h"
#include "base/sys/open_record.h"
#include "base/sys/sys_path.h"
#include "base/sys/files/temp_names.h"
#include "base/text/escaped_text.h"
#include "base/text/message.h"

namespace {

// The program never changes its identity, so it is asked once; a forked
// child keeps it.
uid_t EffectiveUid() {
  static const uid_t uid = ::geteuid();
  return uid;
}

gid_t EffectiveGid() {
  static const gid_t gid = ::getegid();
  return gid;
}

// Whether a file made in the directory gets the mode asked of open(2) less
// the umask: not so where the directory hands its new files a default
// access list instead. Asked once per directory and process.
bool NewFilesTakeTheUmask(const std::string& native_dir) {
  static std::vector<std::pair<std::string, bool>> known;
  for (const auto& [dir, plain] : known) {
    if (dir == native_dir) return plain;
  }
  const int saved_errno = errno;
  const bool plain = ::getxattr(native_dir.empty() ? "." : native_dir.c_str(), "system.posix_acl_default", nullptr,
                                0) < 0 &&
                     (errno == ENODATA || errno == ENOTSUP);
  errno = saved_errno;
  if (known.size() >= 32) known.erase(known.begin());
  known.emplace_back(native_dir, plain);
  return plain;
}

// Whether the regular file of the status is the one this process's standard
// output writes. Renamed over, it would leave the descriptor writing to a
// deleted file and the rest of the shell's output lost with it; written
// through a new open, it would be written from its start over what the
// descriptor wrote before.
bool IsStandardOutput(const struct stat& status) { return sys_IsFileOfStream(STDOUT_FILENO, status); }

// The file standard error writes is the program's log: replaced by a
// rename, it would lose what was said and what is said after.
bool IsStandardError(const struct stat& status) { return sys_IsFileOfStream(STDERR_FILENO, status); }

}  // namespace

FileReplacement::~FileReplacement() { Discard(); }

void FileReplacement::Discard() {
  file_.Close();
  fd_.reset();
  // What went to a device or a pipe is gone; there is nothing to remove.
  in_place_ = false;
  if (!temp_.empty()) {
    DirIndexChange leaving(native_temp_);
    if (::unlink(native_temp_.c_str()) == 0) leaving.Left();
  }
  temp_.clear();
  native_temp_.clear();
  lift_.reset();
}

int FileReplacement::Open(std::string_view target) {
  // The target is looked up once; its name in another case is the one
  // replaced, as a rename by name would find it.
  const std::string trimmed = rafcc_TrimmedName(target);
  struct stat status;
  int known = 0;
  std::string native;
  // A store file this command has just looked at by its name (a regular
  // file, no link), with nothing written by this process since, is what a
  // second look would find: the command holds the product, so no other
  // process changes it (open_record.h).
  if (sys_OpenRecordFind(trimmed, status, true)) {
    native = sys_SpelledPath(trimmed);
    known = native.empty() ? 0 : 1;
  }
  if (known == 0) native = sys_NativePath(trimmed, status, known);
  if (spelled_name_ && !native.empty()) {
    // Only the folders may be found in another case.
    const std::string spelled = sys_SpelledPath(trimmed);
    const size_t native_slash = native.rfind('/');
    const size_t spelled_slash = spelled.rfind('/');
    const std::string_view spelled_last =
        std::string_view(spelled).substr(spelled_slash == std::string::npos ? 0 : spelled_slash + 1);
    const size_t native_start = native_slash == std::string::npos ? 0 : native_slash + 1;
    if (std::string_view(native).substr(native_start) != spelled_last) {
      native = native.substr(0, native_start) + std::string(spelled_last);
      // What lstat says counts as seen under the name as spelled only where
      // the folders are spelled so too; elsewhere the open looks again.
      errno = 0;
      const bool there = ::lstat(native.c_str(), &status) == 0;
      if (!there && (errno == ENOENT || errno == ENOTDIR)) {
        known = -1;
      } else {
        known = there && native == spelled ? 1 : 0;
      }
    }
  }
  const bool seen = known > 0;
  const struct stat link_status = status;
  const bool exists = !native.empty() && known >= 0 &&
                      ((known > 0 && !S_ISLNK(status.st_mode)) || ::stat(native.c_str(), &status) == 0);
  // A dangling link is looked at too: a rename would put a file in its place.
  return Open(trimmed, std::move(native), exists, seen ? &link_status : nullptr);
}

int FileReplacement::Classify(bool& exists, const struct stat* seen) {
  struct stat status;
  if (seen != nullptr) {
    status = *seen;
  } else if (native_target_.empty() || ::lstat(native_target_.c_str(), &status) != 0) {
    return 0;
  }
  if (S_ISREG(status.st_mode)) {
    if (output_ && IsStandardOutput(status)) {
      to_stdout_ = true;
      return 1;
    }
    if (IsStandardError(status)) return RefuseStandardError();
    target_seen_ = status;
    return 0;
  }
  bool refused = S_ISDIR(status.st_mode);
  if (S_ISLNK(status.st_mode)) {
    refused = refuse_links_ || ::stat(native_target_.c_str(), &status) != 0 || S_ISDIR(status.st_mode);
    if (!refused && output_ && IsStandardOutput(status)) {
      to_stdout_ = true;
      return 1;
    }
    if (!refused && IsStandardError(status)) return RefuseStandardError();
    if (!refused && S_ISREG(status.st_mode)) {
      // The file the link names is replaced where it lies: a rename over
      // the link would turn it into a file of its own.
      char* real = ::realpath(native_target_.c_str(), nullptr);
      if (real == nullptr) {
        refused = true;
      } else {
        native_target_ = real;
        followed_ = sys_FromNative(native_target_);
        std::free(real);
        exists = true;
        return 2;
      }
    }
  }
  if (!refused && output_) return 1;
  msg_ReportF(MSG_ERROR, "not a regular file: %s", target_);
  return -1;
}

int FileReplacement::RefuseStandardError() {
  msg_ReportF(MSG_ERROR, "Open file: %s: the file standard error writes", target_);
  return -1;
}

int FileReplacement::OpenInPlace() {
  if (to_stdout_) {
    // The descriptor the process has, shared: its offset and its append
    // flag carry on from what was written before and after. What the
    // process's own stream holds goes first.
    std::fflush(stdout);
    const int fd = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    std::string message;
    if (fd < 0) {
      msg_ReportF(MSG_ERROR, "Open file: %s: %s", target_, sys_StrError(errno));
      return -1;
    }
    // "w" neither truncates nor, as "a" would, sets the append flag on the
    // description the process shares with its parent.
    if (rafcc_FdOpen(target_, fd, "wb", file_, message) != 0) {
      msg_Report(message, MSG_ERROR);
      return -1;
    }
    in_place_ = true;
    return 0;
  }
  // Not blocking in the open: a FIFO nobody reads fails at once instead of
  // waiting for a reader that may never come.
  const int fd = ::open(native_target_.c_str(),
                        O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC | (truncate_in_place_ ? O_TRUNC : 0));
  if (fd < 0) {
    // A FIFO no process reads answers "no such device or address", which
    // names neither the FIFO nor why.
    const int error = errno;
    struct stat node {};
    const bool fifo = error == ENXIO && ::stat(native_target_.c_str(), &node) == 0 && S_ISFIFO(node.st_mode);
    msg_ReportF(MSG_ERROR, "Open file: %s: %s", target_,
                fifo ? "a FIFO that no process reads" : sys_StrError(error));
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags != -1) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  std::string message;
  if (rafcc_FdOpen(target_, fd, "wb", file_, message) != 0) {
    msg_Report(message, MSG_ERROR);
    return -1;
  }
  in_place_ = true;
  return 0;
}

int FileReplacement::CommitInPlace() {
  bool written = std::fflush(file_.get()) == 0;
  int error = errno;
  if (file_.Close() != 0 && written) {
    written = false;
    error = errno;
  }
  in_place_ = false;
  if (!written) {
    msg_ReportF(MSG_ERROR, "Write file: %s: %s", target_, sys_StrError(error));
    return -1;
  }
  return 0;
}

int FileReplacement::Open(std::string_view target, std::string native_target, bool exists) {
  return Open(target, std::move(native_target), exists, nullptr);
}

int FileReplacement::Open(std::string_view target, std::string native_target, bool exists,
                          const struct stat* seen) {
  Discard();
  target_seen_.reset();
  target_missing_ = false;
  to_stdout_ = false;
  target_ = rafcc_TrimmedName(target);
  native_target_ = std::move(native_target);
  // A target known to be missing needs no second look.
  const int kind = exists || seen != nullptr ? Classify(exists, seen) : 0;
  if (kind < 0) return -1;
  if (kind == 1) return OpenInPlace();
  // The commit carries over what was seen here: the target is the store's or
  // the caller's to change, and a second look would only see it again. A
  // followed link is looked at anew, at the file it names.
  if (kind == 2) target_seen_.reset();
  target_missing_ = kind == 0 && !exists;
  // A link followed: the temporary file lies beside the file it names.
  const std::string& named = kind == 2 ? followed_ : target_;
  // The last separator, not a code byte of an escape (U+042F is ESC 0x04 0x2F).
  size_t slash = esc_Masked(named).find_last_of("\\/");
  std::string directory = slash == std::string::npos ? "./" : named.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? named : named.substr(slash + 1);
  if (in_place_if_shut_ && exists && !native_target_.empty()) {
    const size_t end = native_target_.rfind('/');
    const std::string native_directory = end == std::string::npos ? "." : native_target_.substr(0, end + 1);
    if (::access(native_directory.c_str(), W_OK) != 0 && ::access(native_target_.c_str(), W_OK) == 0) {
      truncate_in_place_ = true;
      return OpenInPlace();
    }
  }
  // Replacing a file changes its directory (a temporary file, a rename),
  // which the store may keep read-only; a new file in a protected directory
  // stays refused.
  if (exists) {
    lift_.emplace(named);
    if (!lift_->Ok()) {
      lift_.reset();
      return -1;
    }
  }
  // Without an extension the name carries the process id, so that the
  // temporary files of a process that was killed can be told apart.
  UniqueFd fd;
  // A target seen under its name as spelled lies in its directory as
  // spelled, and so does a missing one whose look-up came back with the name
  // as spelled: the temporary file's directory needs no look-up.
  const bool spelled = kind == 0 && (seen != nullptr || (!exists && !native_target_.empty() &&
                                                          native_target_ == sys_SpelledPath(target_)));
  // The temporary file is private while it is written, unless its final
  // mode is known now and is what the umask gives a new file anyway: it is
  // then made so at once, and the commit needs no change of mode. That is a
  // new file whose mode is fixed already, or one that is to end with the
  // mode the existing target has (its bytes become the target's, which is as
  // readable). Only a writer through the descriptor alone: others may open
  // the temporary file again by its name, which a read-only mode would
  // refuse them. A directory that hands its new files a default access list
  // keeps the private file and the change of mode at the commit.
  unsigned create_mode = 0600;
  made_with_mode_ = false;
  const size_t dir_end = native_target_.rfind('/');
  const auto umask_rules = [&] {
    return dir_end != std::string::npos && NewFilesTakeTheUmask(native_target_.substr(0, dir_end + 1));
  };
  if (raw_ && !private_ && new_mode_ && (mode_fixed_ || target_missing_)) {
    if ((*new_mode_ & ~sys_NewFileMode()) == 0 && umask_rules()) {
      create_mode = *new_mode_;
      made_with_mode_ = true;
    }
  } else if (raw_ && kind == 0 && target_seen_ && !private_ && !mode_fixed_) {
    const unsigned want = target_seen_->st_mode & 07777;
    if ((want & ~sys_NewFileMode()) == 0 && umask_rules()) create_mode = want;
  }
  temp_mode_ = create_mode & sys_NewFileMode();
  temp_ = rafcc_CreateTempFile(fd, directory, base, "", &native_temp_, spelled, create_mode);
  if (temp_.empty()) return -1;
  if (raw_) {
    fd_ = std::move(fd);
    return 0;
  }
  std::string message;
  if (rafcc_FdOpen(temp_, fd.release(), "wb", file_, message) != 0) {
    msg_Report(message, MSG_ERROR);
    Discard();
    return -1;
  }
  return 0;
}

int FileReplacement::Commit(UniqueFd* kept) {
  if (!file_ && !fd_) return -1;
  if (in_place_) return CommitInPlace();
  const int fd = Descriptor();
  bool written = fd_ || std::fflush(file_.get()) == 0;
  int error = errno;
  // The times go on once every byte is in, so that no write moves them again.
  if (written && times_) {
    const timespec times[2] = {times_->access, times_->modification};
    written = ::futimens(fd, times) == 0;
    error = errno;
  }
  struct stat old_target {};
  bool replacing = false;
  if (written && target_seen_) {
    old_target = *target_seen_;
    replacing = true;
  } else if (written && !target_missing_) {
    replacing = ::stat(native_target_.c_str(), &old_target) == 0;
  }
  // Mode and owner are set on the open file, before the sync and the rename:
  // the target never shows the new content with the wrong protection.
  if (written && private_) {
    // The new file is 0600 already; an existing target is made so first,
    // so the new content is never readable by others.
    if (replacing) ::chmod(native_target_.c_str(), 0600);
  } else if (written && (!replacing || mode_fixed_) && made_with_mode_) {
    // Made with this mode at the create.
  } else if (written && (!replacing || mode_fixed_)) {
    // A new file gets the mode any new file gets (or the one set), not the
    // private one of the temporary file.
    written = ::fchmod(fd, static_cast<mode_t>(new_mode_.value_or(sys_NewFileMode()))) == 0;
    error = errno;
  } else if (written) {
    // Root replacing a user's file leaves it that user's; the rename alone
    // would hand it to root.
    if (EffectiveUid() == 0 && (old_target.st_uid != EffectiveUid() || old_target.st_gid != EffectiveGid()) &&
        ::fchown(fd, old_target.st_uid, old_target.st_gid) != 0) {
      written = false;
      error = errno;
    }
    // An existing file's mode goes over to the new one (a read-only target
    // stays read-only); the temporary file has the mode it was made with.
    if (written && S_ISREG(old_target.st_mode) && (old_target.st_mode & 07777) != temp_mode_ &&
        ::fchmod(fd, old_target.st_mode & 07777) != 0) {
      written = false;
      error = errno;
    }
  }
  if (written && sync_) {
    written = ::fsync(fd) == 0;
    error = errno;
  }
  // A kept descriptor is the written one itself when the sync has already
  // answered for every byte; a close would report nothing more.
  UniqueFd duplicate;
  if (written && kept && fd_ && sync_) {
    duplicate = std::move(fd_);
  } else if (written && kept) {
    duplicate.reset(sys_DupFd(fd));
    written = static_cast<bool>(duplicate);
    error = errno;
  }
  if (file_.Close() != 0 && written) {
    written = false;
    error = errno;
  }
  if (fd_ && ::close(fd_.release()) != 0 && written) {
    written = false;
    error = errno;
  }
  if (!written) {
    msg_ReportF(MSG_ERROR, "Write file: %s: %s", temp_, sys_StrError(error));
    Discard();
    return -1;
  }
  int rename_error = 0;
  {
    DirIndexChange moving(native_temp_, native_target_);
    const int renamed = only_if_missing_ ? ::renameat2(AT_FDCWD, native_temp_.c_str(), AT_FDCWD,
                                                       native_target_.c_str(), RENAME_NOREPLACE)
                                         : ::rename(native_temp_.c_str(), native_target_.c_str());
    if (renamed == 0) {
      moving.Moved();
    } else {
      rename_error = errno ? errno : -1;
    }
  }
  // A file system without such a rename sends the caller the other way too.
  if (only_if_missing_ && (rename_error == EEXIST || rename_error == EINVAL || rename_error == ENOSYS)) {
    Discard();
    return -2;
  }
  if (rename_error != 0) {
    msg_ReportF(MSG_ERROR, "rafcc_RenameFile: error in rename: %s, %s: %s", temp_, target_,
                sys_StrError(rename_error));
    Discard();
    return -1;
  }
  temp_.clear();
  native_temp_.clear();
  lift_.reset();
  if (kept) *kept = std::move(duplicate);
  return 0;
}
