// The console of a program: prompts on standard output, answers from
// standard input, and a guard that hides what is typed (for passwords).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Writes the text to standard output at once (no line end added); 1 or 0.
int sys_WriteConsole(std::string_view text);
// One line of standard input without its LF (a CR before it is dropped).
// Bytes past `limit` are read and dropped, so the next line starts clean.
// 1 with a line; 0 at the end of the input before any byte.
int sys_ReadConsoleLine(std::string& line, std::size_t limit);

// While it lives, a terminal on standard input does not echo what is typed;
// the old setting comes back on every path. Without a terminal it does
// nothing.
class ConsoleEchoOff {
 public:
  ConsoleEchoOff();
  ~ConsoleEchoOff();
  ConsoleEchoOff(const ConsoleEchoOff&) = delete;
  ConsoleEchoOff& operator=(const ConsoleEchoOff&) = delete;

 private:
  bool changed_ = false;
  unsigned long saved_flags_ = 0;
};
