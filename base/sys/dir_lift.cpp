#include "base/sys/dir_lift.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "base/sys/check_round.h"
#include "base/sys/dir_index.h"
#include "base/sys/file_tests.h"
#include "base/sys/shared_lift.h"
#include "base/sys/sys_path.h"
#include "base/text/escaped_text.h"

namespace {

struct WritableDirectories {
  unsigned long long round = 0;
  // The directories of this round that need no lift; a command works in a
  // few.
  std::vector<std::string> names;
};

constexpr std::size_t kRememberedDirectories = 16;

WritableDirectories& TheWritable() {
  static WritableDirectories writable;
  return writable;
}

bool KnownWritable(const std::string& directory) {
  const WritableDirectories& writable = TheWritable();
  return writable.round != 0 && writable.round == sys_CheckRound() &&
         std::find(writable.names.begin(), writable.names.end(), directory) != writable.names.end();
}

void RememberWritable(const std::string& directory) {
  WritableDirectories& writable = TheWritable();
  const unsigned long long round = sys_CheckRound();
  if (round == 0) return;
  if (writable.round != round) {
    writable.names.clear();
    writable.round = round;
  }
  if (writable.names.size() < kRememberedDirectories) writable.names.push_back(directory);
}

}  // namespace

void sys_ForgetDirectoryChecks() { TheWritable().names.clear(); }

std::string sys_DirectoryOf(std::string_view file) {
  // A code byte of an escape is no separator (U+042F is ESC 0x04 0x2F):
  // such a name is looked at with its code bytes masked.
  if (esc_HasEscape(file)) {
    const std::string mask = esc_Masked(file);
    const std::size_t slash = mask.find_last_of("\\/");
    if (slash == std::string::npos) return {};
    return std::string(file.substr(0, slash == 0 ? 1 : slash));
  }
  // From the back, one byte at a time: the last separator is a few bytes
  // away, and every change of a file in the store asks for it.
  std::size_t slash = file.size();
  while (slash > 0 && !sys_IsSeparator(file[slash - 1])) --slash;
  if (slash == 0) return {};
  --slash;
  return std::string(file.substr(0, slash == 0 ? 1 : slash));
}

DirectoryLift::DirectoryLift(std::string_view file) : directory_(sys_DirectoryOf(file)) {
  if (directory_.empty()) directory_ = ".";
  const std::string& directory = directory_;
  if (KnownWritable(directory)) return;
  struct stat status;
  if (sys_Stat(directory, status) != 0) return;
  // The change about to be made looks its name up in this directory: the
  // answer serves that look-up's check as well.
  sys_DirIndexSeen(sys_SpelledPath(directory), status);
  const unsigned mode = status.st_mode & 0xFFFF;
  if (mode == 0) return;
  // A process that may write into a read-only directory anyway (the
  // superuser) leaves it as it is: a lift would only open a window in which
  // a process killed inside it leaves the directory writable.
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK, AT_EACCESS) == 0 &&
      ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || geteuid() == 0)) {
    RememberWritable(directory);
    return;
  }
  // A writable directory may be so only for another process's change: the
  // shared lift joins that one, so that its end does not take the right
  // away in the middle of this change.
  lift_ = std::make_unique<SharedLift>(directory_, false);
  ok_ = lift_->Ok();
  if (!lift_->Holds()) {
    lift_.reset();
    if (ok_ && (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) RememberWritable(directory);
  }
}

DirectoryLift::~DirectoryLift() = default;
