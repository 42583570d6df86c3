/*
 * Asks the kernel for the process's soft file-size limit.
 */
#include "base/sys/files/file_limits.h"

#include <sys/resource.h>

std::int64_t sys_FileSizeLimit() {
  struct rlimit limit {};
  // A failed query also answers -1, like no limit.
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return -1;
  return static_cast<std::int64_t>(limit.rlim_cur);
}
