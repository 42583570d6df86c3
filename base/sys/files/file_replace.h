// Replacing a file's content so that readers, and a crash at any moment, see
// either the whole old file or the whole new one.
//
// Life of a FileReplacement:
//   Open(target)  creates a sibling temporary file "<name>_<pid>.<n>" in the
//                 target's directory (exclusively, mode 0600, or, for a
//                 writer through the descriptor alone, at once the existing
//                 target's mode when a new file would get it anyway) and
//                 opens it
//                 for writing; the write-protected directory of an existing
//                 target is made writable until the commit or the discard;
//   File()        is written with rafcc_Write or any stream call (or, after
//                 WritesDescriptor, Descriptor() with write(2));
//   Commit()      flushes and syncs (unless SkipSync) the temporary file, closes it and renames
//                 it over the target in one rename(2); an existing target's
//                 mode (and, for root, its owner) is carried over, a new
//                 target gets the mode of a new file (0666 less the umask);
//                 mode, owner and times are set on the open file before the
//                 sync and the rename, so the new content never shows under
//                 the target's name with another protection;
//   destruction   without a commit removes the temporary file and leaves the
//                 target as it was.
//
// What is at the target's name decides how it is written, so that no
// device, FIFO or socket is ever renamed over:
//   nothing, or a regular file   replaced as above;
//   a link                       followed to the regular file it names, which
//                                is replaced in its own directory (the link
//                                stays); refused with RefuseLinks, or when
//                                it names nothing or a directory;
//   a device, FIFO or socket     (also through a link) written in place when
//                                the writer's job is output (WritesOutput:
//                                "-output=/dev/stdout" prints), else refused;
//   a directory                  refused;
//   the file standard output     (by any name or link, for a writer of
//     writes                     output) written through that descriptor,
//                                appending where it was opened to append;
//   the file standard error      (by any name or link) refused: it is the
//     writes                     program's log, which a rename would
//                                replace;
// A refusal reports "not a regular file: <name>" at Open. Written in place,
// File() is the target itself, Commit flushes and closes it, and mode,
// owner, times and the sync do not apply.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/sys/dir_lift.h"
#include "base/sys/files/file_io.h"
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
  // Set before Open: the writer's output may go to a device, FIFO or
  // socket, which is then written in place.
  void WritesOutput() { output_ = true; }
  // Set before Open: the file is written under its last name as spelled.
  // Without it a name in another case that exists is the one replaced (as
  // a rename by name on a case-blind system would find it); a program's
  // output is written under the name it prints, beside a file whose name
  // differs only in case.
  void KeepsSpelledName() { spelled_name_ = true; }
  // Set before Open: a link at the target's name is refused instead of
  // followed (files a stranger could point elsewhere).
  void RefuseLinks() { refuse_links_ = true; }
  // Set before Open: an existing regular file that this user may write in
  // a directory where the user may make no file is written in place (cut
  // and written anew) instead of refused; a crash then may leave it short.
  void InPlaceWhereDirectoryIsShut() { in_place_if_shut_ = true; }
  // After Open: the target is written in place (nothing to back up, nothing
  // renamed).
  bool InPlace() const { return in_place_; }
  // The target ends with mode 0600 whether it existed or not (a file that
  // holds credentials).
  void KeepPrivate() { private_ = true; }
  // The commit renames without syncing the file first: for a copy that its
  // reader checks before use (its size) and that can be made again, where a
  // sync per file would cost more than the copy.
  void SkipSync() { sync_ = false; }
  // Set before Open, for a target the caller believes missing: the commit
  // gives the new file the name only while nothing holds it (a rename that
  // never replaces), and answers -2, with nothing reported and the
  // temporary file removed, when something came there meanwhile, so that
  // the caller takes the way for an existing target.
  void OnlyIfMissing() { only_if_missing_ = true; }
  // Set before Open: the temporary file is written through its descriptor
  // alone (Descriptor()), with no stream around it; a commit that keeps the
  // new file open then hands over that very descriptor.
  void WritesDescriptor() { raw_ = true; }
  SysFile& File() { return file_; }
  // The descriptor being written (the stream's, unless WritesDescriptor).
  int Descriptor() const { return fd_ ? fd_.get() : (file_ ? ::fileno(file_.get()) : -1); }
  // The file being written: the temporary file, or the target in place.
  const std::string& TempName() const { return in_place_ ? target_ : temp_; }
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
  // 0, or -1 (reported; the target is unchanged and the temporary removed);
  // -2 after OnlyIfMissing (see there). With `kept`, a descriptor of the new file open after the rename: the
  // caller knows the very file it wrote, whatever is renamed there later.
  int Commit(UniqueFd* kept = nullptr);

 private:
  void Discard();
  // Looks at what is at the target (`seen`: what lstat said, when the
  // caller knows): 0 to replace it, 1 to write in place, 2 to replace the
  // regular file a link names (now in native_target_), -1 refused
  // (reported).
  int Classify(bool& exists, const struct stat* seen);
  // The refusal of the file standard error writes: -1, reported.
  int RefuseStandardError();
  int Open(std::string_view target, std::string native_target, bool exists, const struct stat* seen);
  int OpenInPlace();
  int CommitInPlace();

  struct Times {
    timespec access, modification;
  };

  std::string target_;
  std::string temp_;
  // The kernel's names of both, resolved once at Open: the temporary file is
  // ours and the target's directory is the temporary file's.
  std::string native_target_;
  std::string native_temp_;
  // The regular file a link at the target names, when one was followed.
  std::string followed_;
  std::optional<Times> times_;
  SysFile file_;
  // The temporary file after WritesDescriptor.
  UniqueFd fd_;
  // What was at the target's name when Open looked (a regular file's lstat,
  // or nothing there), so that the commit need not ask again; unset when
  // Open did not look or followed a link.
  std::optional<struct stat> target_seen_;
  bool target_missing_ = false;
  std::optional<unsigned> new_mode_;
  // The permission bits the temporary file was made with.
  unsigned temp_mode_ = 0600;
  // Reset by Discard and Commit once the temporary file is gone.
  std::optional<DirectoryLift> lift_;
  bool private_ = false;
  bool sync_ = true;
  bool mode_fixed_ = false;
  bool output_ = false;
  bool spelled_name_ = false;
  bool refuse_links_ = false;
  bool in_place_ = false;
  bool in_place_if_shut_ = false;
  // OpenInPlace cuts the regular file it opens.
  bool truncate_in_place_ = false;
  // Written in place through a copy of the standard output descriptor.
  bool to_stdout_ = false;
  bool raw_ = false;
  bool only_if_missing_ = false;
  // The temporary file was made with the mode the new file ends with.
  bool made_with_mode_ = false;
};
