// Replacing a file's content so that readers, and a crash at any moment, see
// either the whole old file or the whole new one.
//
// Life of a FileReplacement:
//   Open(target)  creates a sibling temporary file "<name>_<pid>.<n>" in the
//                 target's directory (exclusively, mode 0600) and opens it
//                 for writing; the write-protected directory of an existing
//                 target is made writable until the commit or the discard;
//   File()        is written with rafcc_Write or any stream call;
//   Commit()      flushes and syncs (unless SkipSync) the temporary file, closes it and renames
//                 it over the target in one rename(2); an existing target's
//                 mode (and, for root, its owner) is carried over, a new
//                 target gets the mode of a new file (0666 less the umask);
//                 mode, owner and times are set on the open file before the
//                 sync and the rename, so the new content never shows under
//                 the target's name with another protection;
//   destruction   without a commit removes the temporary file and leaves the
//                 target as it was.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/sys/dir_lift.h"
#include "base/sys/file_io.h"
#include "base/sys/sys_fd.h"

class FileReplacement {
 public:
  FileReplacement() = default;
  ~FileReplacement();
  FileReplacement(const FileReplacement&) = delete;
  FileReplacement& operator=(const FileReplacement&) = delete;

  // 0, or -1 (reported) when the temporary file cannot be made.
  int Open(std::string_view target);
  // The same for a target the caller has just looked up: `native_target` as
  // sys_NativePath gave it, `exists` whether a file (or what a link there
  // names) is there.
  int Open(std::string_view target, std::string native_target, bool exists);
  // The target ends with mode 0600 whether it existed or not (a file that
  // holds credentials).
  void KeepPrivate() { private_ = true; }
  // The commit renames without syncing the file first: for a copy that its
  // reader checks before use (its size) and that can be made again, where a
  // sync per file would cost more than the copy.
  void SkipSync() { sync_ = false; }
  SysFile& File() { return file_; }
  const std::string& TempName() const { return temp_; }
  // The mode a new target gets instead of that of a new file.
  void SetNewFileMode(unsigned mode) { new_mode_ = mode; }
  // The mode the new file gets whether the target existed or not (instead
  // of the existing target's).
  void SetMode(unsigned mode) {
    new_mode_ = mode;
    mode_fixed_ = true;
  }
  // The times (access, modification; UTIME_OMIT keeps one) the new file
  // gets once written.
  void SetTimes(const timespec& access, const timespec& modification) {
    times_ = Times{access, modification};
  }
  // 0, or -1 (reported; the target is unchanged and the temporary removed).
  // With `kept`, a descriptor of the new file open after the rename: the
  // caller knows the very file it wrote, whatever is renamed there later.
  int Commit(UniqueFd* kept = nullptr);

 private:
  void Discard();

  struct Times {
    timespec access, modification;
  };

  std::string target_;
  std::string temp_;
  // The kernel's names of both, resolved once at Open: the temporary file is
  // ours and the target's directory is the temporary file's.
  std::string native_target_;
  std::string native_temp_;
  std::optional<Times> times_;
  SysFile file_;
  std::optional<unsigned> new_mode_;
  // Reset by Discard and Commit once the temporary file is gone.
  std::optional<DirectoryLift> lift_;
  bool private_ = false;
  bool sync_ = true;
  bool mode_fixed_ = false;
};
