#include "base/sys/dir_index.h"
#include "base/sys/files/file_ops.h"

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "base/sys/dir_lift.h"
#include "base/sys/files/file_io.h"
#include "base/sys/files/file_replace.h"
#include "base/sys/files/whole_create.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_fd.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "base/text/silence_scope.h"

namespace {

constexpr mode_t kWriteBits = S_IWUSR | S_IWGRP | S_IWOTH;

// The copy's messages put the system text first: "%s: %s" (text, name).
void ReportCopy(int error, const std::string& name) {
  msg_ReportF(MSG_ERROR, "%s: %s", sys_StrError(error), name);
}

// stat(2) of a name the look-up has just seen (sys_NativePath's `known` and
// `status`): its answer serves unless the name is a link to follow.
int StatFollowing(const std::string& native, struct stat& status, int known) {
  if (known > 0 && !S_ISLNK(status.st_mode)) return 0;
  if (known < 0) {
    errno = ENOENT;
    return -1;
  }
  return ::stat(native.c_str(), &status);
}

}  // namespace

int rafcc_RenameFile(std::string_view from_given, std::string_view to_given, int& error) {
  std::string from = rafcc_TrimmedName(from_given);
  std::string to = rafcc_TrimmedName(to_given);
  error = 0;
  struct stat target, source;
  int known_from = 0, known_to = 0;
  std::string native_from = sys_NativePath(from, source, known_from);
  std::string native_to = sys_NativePath(to, target, known_to);
  bool carry_mode = StatFollowing(native_to, target, known_to) == 0 && S_ISREG(target.st_mode) &&
                    StatFollowing(native_from, source, known_from) == 0 && S_ISREG(source.st_mode);
  // The new file gets the old target's mode before the rename, so the target
  // never shows a moment with the wrong protection.
  bool changed = carry_mode && (source.st_mode & 07777) != (target.st_mode & 07777) &&
                 ::chmod(native_from.c_str(), target.st_mode & 07777) == 0;
  DirIndexChange moving(native_from, native_to);
  if (::rename(native_from.c_str(), native_to.c_str()) != 0) {
    error = errno ? errno : -1;
    if (changed) ::chmod(native_from.c_str(), source.st_mode & 07777);
    msg_ReportF(MSG_ERROR, "rafcc_RenameFile: error in rename: %s, %s: %s", from, to,
                sys_StrError(error));
    return -1;
  }
  moving.Moved();
  if (carry_mode && !changed && (source.st_mode & 07777) != (target.st_mode & 07777))
    ::chmod(native_to.c_str(), target.st_mode & 07777);
  return 0;
}

int rafcc_DeleteFile(std::string_view given, int restore) {
  std::string name = rafcc_TrimmedName(given);
  struct stat st;
  int known = 0;
  std::string native = sys_NativePath(name, st, known);
  int result = 0;
  DirIndexChange removing(native);
  if ((known > 0 || ::lstat(native.c_str(), &st) == 0) && S_ISREG(st.st_mode) && (st.st_mode & kWriteBits) == 0) {
    errno = EACCES;
    result = -1;
  } else {
    result = ::unlink(native.c_str());
    if (result == 0) removing.Left();
  }
  if (result != 0) {
    msg_ReportF(MSG_ERROR, "Delete file: %s: %s", name, sys_StrError(errno));
    return -1;
  }
  if (!restore) return 0;
  std::string backup = rafcc_BackupName(name);
  if (!rafcc_Exists(backup)) return 0;
  std::string native_backup = sys_NativePath(backup);
  DirIndexChange moving(native_backup, native);
  if (::rename(native_backup.c_str(), native.c_str()) != 0) {
    msg_ReportF(MSG_ERROR, "Can not rename file: %s: %s", backup, sys_StrError(errno));
    return -1;
  }
  moving.Moved();
  return 0;
}

int rafcc_DeleteSeen(std::string_view given, const struct stat& seen) {
  if (S_ISREG(seen.st_mode) && (seen.st_mode & kWriteBits) != 0) {
    const std::string native = sys_SpelledPath(rafcc_TrimmedName(given));
    DirIndexChange removing(native);
    if (::unlink(native.c_str()) == 0) {
      removing.Left();
      return 0;
    }
    if (errno != ENOENT) {
      msg_ReportF(MSG_ERROR, "Delete file: %s: %s", std::string(given), sys_StrError(errno));
      return -1;
    }
  }
  return rafcc_DeleteFile(given, 0);
}

int rafcc_RemoveSpelled(std::string_view given) {
  const std::string native = sys_SpelledPath(rafcc_TrimmedName(given));
  DirIndexChange removing(native);
  if (::unlink(native.c_str()) != 0) return -2;
  removing.Left();
  return 0;
}

namespace {

// The kernel copies between the two files itself in pieces this large, so
// that a stop asked for is seen between two of them.
constexpr size_t kKernelPiece = size_t{16} << 20;

// Lets the kernel copy what is left of a regular source from in to out, at
// both files' offsets, without the bytes passing through this process. True
// when it met the source's end; false when the copy goes on through read and
// write from where the offsets now stand: a stop was asked for (seen again
// there), the kernel cannot copy between these files (another file system,
// one without the call, an old kernel), it failed part way (the write meets
// the failure again and names the file), or its first piece came back empty
// though the status promised bytes (a file whose status does not tell its
// size, or one cut since), which a read then settles.
bool KernelCopy(int in, int out) {
  bool copied_any = false;
  for (;;) {
    if (sys_StopRequested()) return false;
    const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, kKernelPiece, 0);
    if (n > 0) {
      copied_any = true;
      continue;
    }
    if (n == 0) return copied_any;
    if (errno != EINTR) return false;
  }
}

// Copies the bytes of in to out, `already` of the source's bytes having gone
// before; 0, or the error number with the name of the file it concerns.
int CopyBytes(int in, int out, const std::string& from, const std::string& to, const std::string*& failed,
              const struct stat& source, off_t already) {
  // A source with bytes still to come goes in one call for the whole rest
  // (and one that finds the end) instead of a read and a write a block.
  if (source.st_size > already && KernelCopy(in, out)) return 0;
  std::vector<char> block(64 * 1024);
  for (;;) {
    // A copy can take long: between two blocks is a safe point to stop at.
    if (sys_StopRequested()) {
      failed = &to;
      return EINTR;
    }
    ssize_t n = sys_ReadFull(in, block.data(), block.size());
    if (n < 0) {
      failed = &from;
      return errno ? errno : EIO;
    }
    if (n == 0) return 0;
    if (sys_WriteFull(out, block.data(), static_cast<size_t>(n)) != 0) {
      failed = &to;
      return errno ? errno : EIO;
    }
    // A block that came back short ended in a read that met the end: a
    // further read would only confirm it.
    if (static_cast<size_t>(n) < block.size()) return 0;
  }
}

// The copy is written beside the target and renamed over it when complete:
// a failed copy (a source that cannot be read, a full disk, a size limit)
// leaves an existing target as it was, and a killed one leaves only a
// temporary file that names its process, never a cut target.
int CopyBeside(int in, const struct stat& source, std::string_view head, bool head_is_all,
               const std::string& from, const std::string& to, std::string native_to, bool target_exists,
               const CopyFinish& finish, bool only_if_missing = false) {
  FileReplacement replacement;
  if (only_if_missing) replacement.OnlyIfMissing();
  if (finish.refuse_links) replacement.RefuseLinks();
  // A new target: the source's mode, readable and writable for the owner,
  // less what the umask takes from a new file. A read-only copy has that
  // mode without write bits whatever was there.
  const unsigned umask_bits = 0666u & ~sys_NewFileMode();
  const unsigned mode = ((source.st_mode & 07777) | S_IRUSR | S_IWUSR) & ~umask_bits;
  if (finish.read_only) {
    replacement.SetMode(mode & ~static_cast<unsigned>(kWriteBits));
  } else {
    replacement.SetNewFileMode(mode);
  }
  if (finish.keep_time) {
    replacement.SetTimes(source.st_atim, source.st_mtim);
  } else if (finish.mod_time) {
    replacement.SetTimes(timespec{0, UTIME_OMIT}, timespec{static_cast<time_t>(*finish.mod_time), 0});
  }
  replacement.WritesDescriptor();
  if (replacement.Open(to, std::move(native_to), target_exists) != 0) return 0;
  const int out = replacement.Descriptor();
  const std::string* failed = nullptr;
  int error = 0;
  if (!head.empty() && sys_WriteFull(out, head.data(), head.size()) != 0) {
    error = errno ? errno : EIO;
    failed = &replacement.TempName();
  }
  if (error == 0 && !head_is_all) {
    error = CopyBytes(in, out, from, replacement.TempName(), failed, source, static_cast<off_t>(head.size()));
  }
  if (error != 0) {
    ReportCopy(error, *failed);
    return 0;
  }
  const int committed = replacement.Commit();
  return committed == 0 ? 1 : committed == -2 ? -2 : 0;
}

// The usual copy makes a new file: when the directory's index (read once per
// round, kept up to date by this process) holds the name in no case, the
// kernel is not asked about the target before the copy, nor the directory
// for write access; the copy takes the name only if nothing is there when it
// is complete. 1 copied; 0 when it did not (nothing reported, `in` read on),
// -1 when it did not try; either sends the copy the way that looks at the
// target first.
int CopyToMissing(int in, const struct stat& source, std::string_view head, bool head_is_all,
                  const std::string& from, const std::string& to, const CopyFinish& finish) {
  int known = 0;
  std::string native_to = sys_NativePathOfMissing(to, ENOENT, known);
  if (known != -1) return -1;
  SilenceScope quiet;
  const int copied = CopyBeside(in, source, head, head_is_all, from, to, std::move(native_to), false, finish, true);
  return copied == 1 ? 1 : 0;
}

}  // namespace

int rafcc_CopyFile(std::string_view from_given, std::string_view to_given, bool keep_time) {
  CopyFinish finish;
  finish.keep_time = keep_time;
  return rafcc_CopyFile(from_given, to_given, finish);
}

int rafcc_CopyFile(std::string_view from_given, std::string_view to_given, const CopyFinish& finish) {
  std::string from = rafcc_TrimmedName(from_given);
  bool not_file = false;
  struct stat source;
  // The open does not wait for a FIFO's writer; what it opened is looked at
  // before a byte is read (rafcc_CopyOpenFile).
  UniqueFd in(sys_OpenData(from, O_RDONLY, 0, DataFile::NoPipe, not_file, &source));
  if (!in) {
    msg_ReportF(MSG_ERROR, "%s: %s", sys_OpenError(errno, not_file), from);
    return 0;
  }
  return rafcc_CopyOpenFile(in.get(), source, {}, from, to_given, finish);
}

int rafcc_CopyOpenFile(int in, const struct stat& source, std::string_view head, std::string_view from_given,
                       std::string_view to_given, const CopyFinish& finish, bool head_is_all) {
  std::string from(from_given);
  // Only a regular file has an end to copy up to: a device (one with the
  // numbers of /dev/zero) would fill the target up to the disk or the file
  // size limit. A directory is named as one.
  if (!S_ISREG(source.st_mode)) {
    const bool directory = S_ISDIR(source.st_mode);
    msg_ReportF(MSG_ERROR, "%s: %s", sys_OpenError(EISDIR, !directory), from);
    errno = directory ? EISDIR : EINVAL;
    return 0;
  }
  std::string to = rafcc_TrimmedName(to_given);
  const int fresh = CopyToMissing(in, source, head, head_is_all, from, to, finish);
  if (fresh == 1) return 1;
  if (fresh == 0) {
    // The way below reads the source again from its start.
    if (::lseek(in, 0, SEEK_SET) != 0) {
      ReportCopy(errno ? errno : EIO, from);
      return 0;
    }
    head = {};
    head_is_all = false;
  }
  struct stat target;
  int known = 0;
  const std::string native_to = sys_NativePath(to, target, known);
  if (finish.refuse_links && known > 0 && S_ISLNK(target.st_mode)) {
    msg_ReportF(MSG_ERROR, "Refused to follow a symbolic link: %s", to);
    return 0;
  }
  bool target_exists = StatFollowing(native_to, target, known) == 0;
  // Onto itself: the target holds the content already.
  if (target_exists && target.st_dev == source.st_dev && target.st_ino == source.st_ino) return 1;
  if (target_exists && S_ISREG(target.st_mode) && (target.st_mode & kWriteBits) == 0 && !finish.read_only) {
    ReportCopy(EACCES, to);
    return 0;
  }
  if (target_exists && !S_ISREG(target.st_mode)) {
    ReportCopy(S_ISDIR(target.st_mode) ? EISDIR : EINVAL, to);
    return 0;
  }
  // A new file in a directory this account may not change is refused under
  // the target's name, before any temporary file is tried.
  if (!target_exists) {
    const std::string::size_type slash = native_to.rfind('/');
    const std::string native_dir = slash == std::string::npos ? "." : slash == 0 ? "/" : native_to.substr(0, slash);
    if (::access(native_dir.c_str(), W_OK) != 0) {
      ReportCopy(errno, to);
      return 0;
    }
  }
  return CopyBeside(in, source, head, head_is_all, from, to, native_to, target_exists, finish);
}

int rafcc_MakeDir(std::string_view given) {
  std::string name = rafcc_StripSeparator(given);
  std::string native = sys_NativePath(name);
  DirIndexChange making(native);
  if (::mkdir(native.c_str(), 0777) == 0) {
    making.Arrived();
    return 1;
  }
  int error = errno;
  struct stat st;
  if (error == EEXIST && ::stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return -1;
  msg_ReportF(MSG_ERROR, "Can not create directory: %s: %s", name, sys_StrError(error));
  return 0;
}

int rafcc_RemoveDir(std::string_view given) {
  std::string native = sys_NativePath(rafcc_StripSeparator(given));
  DirIndexChange removing(native);
  if (::rmdir(native.c_str()) != 0) return 0;
  removing.Left();
  return 1;
}

int rafcc_PublishNew(std::string_view from_given, std::string_view to_given) {
  std::string from = rafcc_TrimmedName(from_given);
  std::string to = rafcc_TrimmedName(to_given);
  std::string native_to = sys_NativePath(to);
  DirIndexChange arriving(native_to);
  if (::link(sys_NativePath(from).c_str(), native_to.c_str()) == 0) {
    arriving.Arrived();
    return 0;
  }
  if (errno == EEXIST) return -2;
  msg_ReportF(MSG_ERROR, "Can not create file: %s: %s", to, sys_StrError(errno));
  return -1;
}

namespace {

// The target of an exclusive create or move needs no look at its name as
// spelled: the kernel refuses the change when that name is there. Only
// another case of it is looked for (in the directory's index).
std::string NewNative(const std::string& name) {
  int known = 0;
  return sys_NativePathOfMissing(name, ENOENT, known);
}

}  // namespace

int rafcc_MoveNew(std::string_view from_given, std::string_view to_given, int& error) {
  error = 0;
  const std::string from_name = rafcc_TrimmedName(from_given);
  const std::string to = NewNative(rafcc_TrimmedName(to_given));
  // The file to move is nearly always there as spelled (a guard or a list
  // this process just made or read); only when it is not is its name
  // looked up ignoring case, and the move tried once more.
  std::string from = sys_SpelledPath(from_name);
  for (int attempt = 0; attempt < 2; ++attempt) {
    DirIndexChange moving(from, to);
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) {
      moving.Moved();
      return 0;
    }
    error = errno;
    if (error != ENOENT || attempt == 1) break;
    const std::string looked_up = sys_NativePath(from_name);
    if (looked_up == from) break;
    from = looked_up;
  }
  return error == EEXIST || error == ENOENT ? -2 : -1;
}

namespace {

// The file is made whole (sys_MakeWhole) with the mode of a new file. The
// caller keeps it only when it was unnamed until it took the name: then no
// other name ever showed it.
int CreateWithLine(std::string_view given, std::string_view line, int& error, UniqueFd* kept) {
  const std::string native = NewNative(rafcc_TrimmedName(given));
  std::string content;
  content.reserve(line.size() + 2);
  content.append(line).append("\r\n");
  DirIndexChange arriving(native);
  WholeFile how;
  how.mode = sys_NewFileMode();
  UniqueFd made;
  bool unnamed = false;
  int result = sys_MakeWhole(AT_FDCWD, native, content, how, error, made, unnamed);
  if (result == 0) arriving.Arrived();
  // Links refused: the caller makes the file its own way.
  if (result == -3) result = -1;
  if (result == 0 && unnamed && kept != nullptr) *kept = std::move(made);
  return result;
}

}  // namespace

int rafcc_CreateWithLine(std::string_view given, std::string_view line, int& error) {
  return CreateWithLine(given, line, error, nullptr);
}

int rafcc_CreateWithLine(std::string_view given, std::string_view line, int& error, UniqueFd& kept) {
  kept.reset();
  return CreateWithLine(given, line, error, &kept);
}

int rafcc_LinkFile(std::string_view target, std::string_view link) {
  const std::string native_target = sys_NativePath(target);
  const std::string native_link = sys_NativePath(link);
  if (::symlink(native_target.c_str(), native_link.c_str()) == 0) return 0;
  const int error = errno;
  msg_ReportF(MSG_ERROR, "Can not link %s to %s: %s", native_link, native_target,
              sys_StrError(error));
  return -1;
}
