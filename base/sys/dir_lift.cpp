#include "base/sys/dir_lift.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "base/sys/check_round.h"
#include "base/sys/dir_index.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"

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
  std::size_t slash = file.find_last_of("\\/");
  if (slash == std::string_view::npos) return {};
  return std::string(file.substr(0, slash == 0 ? 1 : slash));
}

DirectoryLift::DirectoryLift(std::string_view file) : directory_(sys_DirectoryOf(file)) {
  std::string directory = directory_.empty() ? std::string(".") : directory_;
  if (KnownWritable(directory)) return;
  struct stat status;
  if (sys_Stat(directory, status) != 0) return;
  // The change about to be made looks its name up in this directory: the
  // answer serves that look-up's check as well.
  sys_DirIndexSeen(sys_SpelledPath(directory), status);
  const unsigned mode = status.st_mode & 0xFFFF;
  if (mode == 0) return;
  if ((mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
    RememberWritable(directory);
    return;
  }
  // A process that may write into the read-only directory anyway (the
  // superuser) leaves it as it is: a lift would only open a window in which
  // a process killed inside it leaves the directory writable.
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK, AT_EACCESS) == 0) {
    RememberWritable(directory);
    return;
  }
  directory_ = directory;
  ok_ = rafcc_SetProtection(directory_, 0, 1) == 0;
  lifted_ = ok_;
}

DirectoryLift::~DirectoryLift() {
  if (lifted_) rafcc_SetProtection(directory_, 1, 1);
}
