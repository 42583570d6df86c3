#include "base/sys/files/random_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/message.h"

namespace {

// After a failed seek, read or write: the error number (when one is set)
// becomes the status and its text ends the message.
void ReportFailure(std::string text, int& status) {
  int error = errno;
  status = -1;
  if (error != 0) {
    status = error;
    text += std::strerror(error);
  }
  msg_Report(text, MSG_ERROR);
}

// The descriptor itself is positioned: the stream's own seek may read ahead
// from a block boundary and leave the descriptor elsewhere, and the reads
// and writes below go to the descriptor.
bool SeekTo(std::FILE* handle, long offset) {
  errno = 0;
  if (handle == nullptr) {
    errno = EBADF;
    return false;
  }
  return ::lseek(::fileno(handle), static_cast<off_t>(offset), SEEK_SET) != static_cast<off_t>(-1);
}

}  // namespace

int rafcc_OpenRandomFile(std::string_view name, int read_only, std::FILE*& handle) {
  std::string trimmed(name);
  rafcc_TrimName(trimmed);
  const char* mode = read_only ? "rb" : rafcc_Exists(trimmed) ? "r+b" : "w+b";
  std::string native = sys_NativePath(trimmed);
  errno = 0;
  handle = native.empty() ? nullptr : std::fopen(native.c_str(), mode);
  if (handle != nullptr) return 0;
  if (errno == 0) errno = ENOENT;
  const char* action = std::strcmp(mode, "w+b") == 0 ? "Open (create)" : "Open";
  msg_ReportF(MSG_ERROR, "%s: %s: %s", action, trimmed, std::strerror(errno));
  return -1;
}

void rafcc_WriteRandomFile(std::FILE* handle, long count, long offset, const void* data, int& status) {
  status = 0;
  if (!SeekTo(handle, offset)) return ReportFailure("rafcc_WriteRandomFile: error in fseek: ", status);
  errno = 0;
  ssize_t written = ::write(::fileno(handle), data, static_cast<size_t>(count));
  if (written == count) return;
  if (written != -1) {
    status = -1;
    msg_Report("rafcc_WriteRandomFile: not all bytes written", MSG_ERROR);
    return;
  }
  ReportFailure("rafcc_WriteRandomFile: error in write: ", status);
}

void rafcc_ReadRandomFile(std::FILE* handle, long count, long offset, void* buffer, int& status) {
  status = 0;
  if (!SeekTo(handle, offset)) return ReportFailure("rafcc_ReadRandomFile: error in fseek: ", status);
  errno = 0;
  ssize_t got = ::read(::fileno(handle), buffer, static_cast<size_t>(count));
  if (got == -1) return ReportFailure("rafcc_ReadRandomFile: error in read: ", status);
  if (got < count) std::memset(static_cast<char*>(buffer) + got, 0, static_cast<size_t>(count - got));
}

int rafcc_CloseRandomFile(std::FILE* handle) {
  if (handle == nullptr) return 0;
  if (std::fclose(handle) == 0) return 0;
  msg_ReportF(MSG_ERROR, "error in fclose: %s", std::strerror(errno));
  return -1;
}

int rafcc_ReadFileExactly(std::string_view name, std::int64_t size, std::vector<unsigned char>& bytes) {
  bytes.clear();
  if (size < 0) size = 0;
  std::FILE* handle = nullptr;
  if (rafcc_OpenRandomFile(name, 1, handle) != 0) return -1;
  std::vector<unsigned char> got(static_cast<size_t>(size));
  size_t have = 0;
  bool failed = false;
  // A regular file may still answer a read with fewer bytes than asked:
  // only end of file (0) stops the loop.
  while (have < got.size()) {
    ssize_t n = ::read(::fileno(handle), got.data() + have, got.size() - have);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      msg_ReportF(MSG_ERROR, "rafcc_ReadFileExactly: %.*s: %s", static_cast<int>(name.size()), name.data(),
                  std::strerror(errno));
      failed = true;
      break;
    }
    if (n == 0) break;
    have += static_cast<size_t>(n);
  }
  rafcc_CloseRandomFile(handle);
  if (failed) return -1;
  if (have < got.size()) {
    msg_ReportF(MSG_ERROR, "rafcc_ReadFileExactly: %.*s: only %lld of %lld bytes could be read",
                static_cast<int>(name.size()), name.data(), static_cast<long long>(have), static_cast<long long>(size));
    return -1;
  }
  bytes = std::move(got);
  return 0;
}
