#include "base/sys/env/sys_console.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/sys/sys_fd.h"

int sys_WriteConsole(std::string_view text) {
  // What stdio holds goes first, so the prompt stands after earlier output.
  std::fflush(stdout);
  return sys_WriteFull(STDOUT_FILENO, text.data(), text.size()) == 0 ? 1 : 0;
}

int sys_ReadConsoleLine(std::string& line, std::size_t limit) {
  line.clear();
  bool any = false;
  // One byte at a time: whatever follows the line stays in the input for
  // the next reader (a second answer piped in after the first).
  for (;;) {
    char byte = 0;
    ssize_t got = ::read(STDIN_FILENO, &byte, 1);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    any = true;
    if (byte == '\n') break;
    if (line.size() < limit) line.push_back(byte);
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return any ? 1 : 0;
}

ConsoleEchoOff::ConsoleEchoOff() {
  if (!::isatty(STDIN_FILENO)) return;
  struct termios mode {};
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) return;
  saved_flags_ = mode.c_lflag;
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  changed_ = ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode) == 0;
}

ConsoleEchoOff::~ConsoleEchoOff() {
  if (!changed_) return;
  struct termios mode {};
  if (::tcgetattr(STDIN_FILENO, &mode) != 0) return;
  mode.c_lflag = static_cast<tcflag_t>(saved_flags_);
  ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &mode);
  // The typed line's LF was not echoed either.
  sys_WriteConsole("\n");
}
