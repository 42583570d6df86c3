// An owned file descriptor and the read/write loops over it.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <utility>
#include <vector>

class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  ~UniqueFd() { reset(); }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() { return std::exchange(fd_, -1); }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// Reads until the buffer is full or the file ends; retries on EINTR.
// The bytes read, or -1 with errno set.
ssize_t sys_ReadFull(int fd, void* buffer, size_t size);
// One read(2), again only when a signal stopped it before it read a byte:
// for a regular file, fewer bytes than asked means the read met its end.
// The bytes read, or -1 with errno set.
ssize_t sys_ReadOnce(int fd, void* buffer, size_t size);
// Writes every byte; retries on EINTR and short writes. 0, or -1 with errno.
int sys_WriteFull(int fd, const void* buffer, size_t size);
// Writes the pieces one after the other in as few gathered writes as the
// kernel takes (writev(2)); retries on EINTR and short writes. 0, or -1
// with errno.
struct SysBytes {
  const void* data;
  size_t size;
};
int sys_WriteAll(int fd, const std::vector<SysBytes>& pieces);

// fstat(2) of an open descriptor; 0, or -1 with errno set.
int sys_FileStatus(int fd, struct stat& status);
// A close-on-exec duplicate of the descriptor, -1 with errno on failure.
int sys_DupFd(int fd);
