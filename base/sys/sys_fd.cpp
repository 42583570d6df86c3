#include "base/sys/sys_fd.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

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

// A piece is laid out as the kernel's iovec: a store file's hundreds of
// pieces go to the kernel as they stand, with no list made for the call.
static_assert(sizeof(SysBytes) == sizeof(struct iovec) && offsetof(SysBytes, data) == offsetof(struct iovec, iov_base) &&
              offsetof(SysBytes, size) == offsetof(struct iovec, iov_len));

int sys_WriteAll(int fd, const std::vector<SysBytes>& pieces) {
  size_t total = 0;
  for (const SysBytes& piece : pieces) total += piece.size;
  if (total == 0) return 0;
  size_t written = 0;
  if (pieces.size() <= IOV_MAX) {
    // The kernel only reads the list.
    const auto* list = reinterpret_cast<const struct iovec*>(pieces.data());
    ssize_t n;
    do {
      n = ::writev(fd, list, static_cast<int>(pieces.size()));
    } while (n < 0 && errno == EINTR);
    if (n < 0) return -1;
    if (n == 0) {
      errno = EIO;  // nothing taken: never loop for ever
      return -1;
    }
    if (static_cast<size_t>(n) == total) return 0;
    written = static_cast<size_t>(n);
  }
  // A longer list, or what a short write left: gathered from a list of the
  // rest.
  std::vector<struct iovec> vector;
  vector.reserve(pieces.size());
  for (const SysBytes& piece : pieces) {
    if (piece.size <= written) {
      written -= piece.size;
      continue;
    }
    vector.push_back(iovec{const_cast<char*>(static_cast<const char*>(piece.data)) + written, piece.size - written});
    written = 0;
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
