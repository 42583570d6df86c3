/*
 * Turns a descriptor's byte stream into recoded lines and writes text to standard output. ReadLine
 * takes bytes from buffer_ at pos_ and has Fill read another block once they are used up; what
 * follows a newline waits there for the next call, so one ConsoleInput has to serve a stream
 * throughout. console_Write notes a failed write, and console_CheckOutput reports such a loss at
 * the end.
 */
#include "script/console/console_input.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "base/sys/sys_path.h"
#include "base/text/message.h"
#include "base/text/stdout_error.h"

bool ConsoleInput::Fill() {
  if (ended_) return false;
  constexpr size_t kBlock = 65536;
  buffer_.resize(kBlock);
  pos_ = 0;
  for (;;) {
    ssize_t got = ::read(fd_, buffer_.data(), kBlock);
    if (got > 0) {
      buffer_.resize(static_cast<size_t>(got));
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    buffer_.clear();
    ended_ = true;
    return false;
  }
}

ConsoleInput::Result ConsoleInput::ReadLine(std::string& line, size_t limit) {
  // raw_ keeps its storage from line to line.
  std::string& raw = raw_;
  raw.clear();
  bool any = false;
  bool too_long = false;
  // The native form may be longer than the 8-bit one (UTF-8); the limit
  // is checked again after recoding.
  const size_t kept = 4 * limit + 5;
  // A block may hold several lines or part of one. With a limit of 300 up to 1205 raw bytes are
  // kept; a limit near the top of size_t would overflow that sum.
  for (;;) {
    if (pos_ >= buffer_.size() && !Fill()) {
      // A last line without a newline is still delivered; End follows on the next call.
      if (!any) return Result::End;
      break;
    }
    any = true;
    const char* start = buffer_.data() + pos_;
    const size_t available = buffer_.size() - pos_;
    const char* newline = static_cast<const char*>(std::memchr(start, '\n', available));
    const size_t length = newline != nullptr ? static_cast<size_t>(newline - start) : available;
    // Bytes beyond the room are dropped, yet pos_ still moves past them, so the tail never becomes
    // a command.
    const size_t room = raw.size() < kept ? kept - raw.size() : 0;
    if (length > room) too_long = true;
    raw.append(start, std::min(length, room));
    pos_ += newline != nullptr ? length + 1 : length;
    if (newline != nullptr) break;
  }
  // Done after the loop, because the two line-end bytes may arrive in different blocks.
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  sys_FromNativeText(raw, line);
  if (too_long || line.size() > limit) return Result::TooLong;
  return Result::Line;
}

int console_CheckOutput(const char* program) {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  // The write that failed knew why; a flush with nothing left to write
  // does not.
  int error = msg_StdoutWriteError();
  if (error == 0) error = errno != 0 ? errno : EIO;
  msg_ReportF(MSG_ERROR, "%s: cannot write to standard output: %s", program, std::strerror(error));
  return -1;
}

void console_Write(const std::string& text) {
  std::string native = sys_ToNativeText(text);
  errno = 0;
  const bool written = std::fwrite(native.data(), 1, native.size(), stdout) == native.size();
  if (std::fflush(stdout) != 0 || !written) msg_NoteWriteFailure(stdout);
}
