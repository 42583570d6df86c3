#include "base/sys/dir_lift.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/sys/file_tests.h"

std::string sys_DirectoryOf(std::string_view file) {
  std::size_t slash = file.find_last_of("\\/");
  if (slash == std::string_view::npos) return {};
  return std::string(file.substr(0, slash == 0 ? 1 : slash));
}

DirectoryLift::DirectoryLift(std::string_view file) : directory_(sys_DirectoryOf(file)) {
  std::string directory = directory_.empty() ? std::string(".") : directory_;
  int error = 0;
  unsigned mode = sys_FileMode(directory, error);
  if (mode == 0 || (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0) return;
  // A process that may write into the read-only directory anyway (the
  // superuser) leaves it as it is: a lift would only open a window in which
  // a process killed inside it leaves the directory writable.
  if (faccessat(AT_FDCWD, directory.c_str(), W_OK, AT_EACCESS) == 0) return;
  directory_ = directory;
  ok_ = rafcc_SetProtection(directory_, 0, 1) == 0;
  lifted_ = ok_;
}

DirectoryLift::~DirectoryLift() {
  if (lifted_) rafcc_SetProtection(directory_, 1, 1);
}
