#include "script/console/console_input.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

#include "base/sys/sys_path.h"
#include "base/text/message.h"

int ConsoleInput::NextByte() {
  if (pos_ < buffer_.size()) return static_cast<unsigned char>(buffer_[pos_++]);
  if (ended_) return -1;
  char chunk[4096];
  for (;;) {
    ssize_t got = ::read(fd_, chunk, sizeof chunk);
    if (got > 0) {
      buffer_.assign(chunk, static_cast<size_t>(got));
      pos_ = 1;
      return static_cast<unsigned char>(buffer_[0]);
    }
    if (got < 0 && errno == EINTR) continue;
    ended_ = true;
    return -1;
  }
}

ConsoleInput::Result ConsoleInput::ReadLine(std::string& line, size_t limit) {
  std::string raw;
  bool any = false;
  bool too_long = false;
  for (;;) {
    int c = NextByte();
    if (c < 0) {
      if (!any) return Result::End;
      break;
    }
    any = true;
    if (c == '\n') break;
    // The native form may be longer than the 8-bit one (UTF-8); the limit
    // is checked again after recoding.
    if (raw.size() <= 4 * limit + 4) {
      raw += static_cast<char>(c);
    } else {
      too_long = true;
    }
  }
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  line = sys_FromNativeText(raw);
  if (too_long || line.size() > limit) return Result::TooLong;
  return Result::Line;
}

int console_CheckOutput(const char* program) {
  errno = 0;
  if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
  const int error = errno != 0 ? errno : EIO;
  msg_ReportF(MSG_ERROR, "%s: cannot write to standard output: %s", program, std::strerror(error));
  return -1;
}

void console_Write(const std::string& text) {
  std::string native = sys_ToNativeText(text);
  std::fwrite(native.data(), 1, native.size(), stdout);
  std::fflush(stdout);
}
