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
//   destruction   without a commit removes the temporary file and leaves the
//                 target as it was.
#pragma once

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
  // 0, or -1 (reported; the target is unchanged and the temporary removed).
  // With `kept`, a descriptor of the new file open after the rename: the
  // caller knows the very file it wrote, whatever is renamed there later.
  int Commit(UniqueFd* kept = nullptr);

 private:
  void Discard();

  std::string target_;
  std::string temp_;
  SysFile file_;
  std::optional<unsigned> new_mode_;
  // Reset by Discard and Commit once the temporary file is gone.
  std::optional<DirectoryLift> lift_;
  bool private_ = false;
  bool sync_ = true;
};
