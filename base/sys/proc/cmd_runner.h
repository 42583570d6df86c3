// Running a command text with its output captured.
//
// This system starts programs only on an argument vector (sys_RunProgram in
// base/sys/proc/sys_process.h), never through a shell, so a command given as one
// text is not run: CmdRunner answers as a program that cannot run commands,
// and callers that need a program use sys_RunProgram.
#pragma once

#include <string_view>

class LineConsumer {
 public:
  virtual ~LineConsumer() = default;
  // Takes one line; nonzero stops the reading.
  virtual int Take(std::string_view line) = 0;
};

class CmdRunner {
 public:
  // -1: a command text is not run.
  int Start(std::string_view command);
  // 1 for an empty command; -1 when the command does not run; 0 when it ran
  // and its output lines went to the consumer.
  int RunCaptured(std::string_view command, LineConsumer& consumer);
};

// The process-wide runner.
CmdRunner& cmd_Runner();
