#include "base/sys/sys_fd.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>

#include <algorithm>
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

ssize_t sys_ReadOnce(int fd, void* buffer, size_t size) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n >= 0 || errno != EINTR) return n;
  }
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

int sys_WriteAll(int fd, const std::vector<SysBytes>& pieces) {
  std::vector<struct iovec> vector;
  vector.reserve(pieces.size());
  for (const SysBytes& piece : pieces) {
    if (piece.size > 0) vector.push_back(iovec{const_cast<void*>(piece.data), piece.size});
  }
  size_t first = 0;
  while (first < vector.size()) {
    const int count = static_cast<int>(std::min<size_t>(vector.size() - first, IOV_MAX));
    ssize_t n = ::writev(fd, vector.data() + first, count);
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) {
      errno = EIO;  // nothing taken of what is left: never loop for ever
      return -1;
    }
    // Past the pieces written whole, into the one written in part.
    while (first < vector.size() && static_cast<size_t>(n) >= vector[first].iov_len) {
      n -= static_cast<ssize_t>(vector[first].iov_len);
      ++first;
    }
    if (n > 0) {
      vector[first].iov_base = static_cast<char*>(vector[first].iov_base) + n;
      vector[first].iov_len -= static_cast<size_t>(n);
    }
  }
  return 0;
}

int sys_FileStatus(int fd, struct stat& status) { return ::fstat(fd, &status); }

int sys_DupFd(int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); }
