#include "base/sys/sys_fd.h"

#include <fcntl.h>

#include <cerrno>

ssize_t sys_ReadFull(int fd, void* buffer, size_t size) {
  char* out = static_cast<char*>(buffer);
  size_t done = 0;
  while (done < size) {
    ssize_t n = ::read(fd, out + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  return static_cast<ssize_t>(done);
}

int sys_WriteFull(int fd, const void* buffer, size_t size) {
  const char* in = static_cast<const char*>(buffer);
  while (size > 0) {
    ssize_t n = ::write(fd, in, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    in += n;
    size -= static_cast<size_t>(n);
  }
  return 0;
}

int sys_FileStatus(int fd, struct stat& status) { return ::fstat(fd, &status); }

int sys_DupFd(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }
