// CmdLine: the one builder of the command lines the object model sends to
// the command engine.
//
// Every argument is written in double quotes with an inner '"' doubled, so
// a name holding a quote or a blank stays one argument and can never add
// words (such as "forced" or "keeplock") to the line. Arguments without a
// quote come out exactly as "<text>".
#pragma once

#include <string>
#include <string_view>

class CmdLine {
 public:
  // The command words, written as given (they come from our own code).
  explicit CmdLine(std::string_view command) : text_(command) {}

  // One argument, quoted.
  CmdLine& Arg(std::string_view value);
  // A keyword of the command (for example "All"), written bare.
  CmdLine& Word(std::string_view word);

  const std::string& Text() const { return text_; }
  operator const std::string&() const { return text_; }

  // The quoted form of one argument.
  static std::string Quote(std::string_view text);

 private:
  std::string text_;
};
