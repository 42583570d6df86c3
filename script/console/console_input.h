// Reading command lines from standard input.
//
// Whole lines are read, however long: a line longer than the limit is
// consumed to its end and answered as too long, never split into several
// commands. Only an interrupted read is retried; any other read error ends
// the input like its end, so a broken stream cannot keep the loop spinning.
// Lines arrive in the system's 8-bit form (recoded from UTF-8 when the
// console is UTF-8).
#pragma once

#include <string>

class ConsoleInput {
 public:
  explicit ConsoleInput(int fd) : fd_(fd) {}

  enum class Result { Line, TooLong, End };
  // One line without its newline (and a carriage return before it).
  Result ReadLine(std::string& line, size_t limit);

 private:
  // Reads the next block of input; false at its end or on an error.
  bool Fill();

  int fd_;
  std::string buffer_;
  size_t pos_ = 0;
  std::string raw_;  // the line being read, in the native form
  bool ended_ = false;
};

// Writes the text to standard output exactly as given (no format
// interpretation), in the console's encoding, and flushes it.
void console_Write(const std::string& text);
// At the end of a console program: 0 when everything it wrote to standard
// output got there; else -1 after "<program>: cannot write to standard
// output: <reason>" (a full disk, a closed pipe), so that the run does not
// end as a success whose result was lost.
int console_CheckOutput(const char* program);
