// The runner behind the built-in System: runs a command with its output
// captured into lines. On this system a command text is never handed to a
// shell, so the process-wide runner refuses it and System fails, unless a
// program installs a runner of its own (the graphical client runs the
// command and waits for it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

// A command runner: 0 when the command ran (its output lines, if it
// collects any, in out), non-zero when it did not.
using CaptureRunner = int (*)(std::string_view command, std::vector<std::string>& out);

// Installs the process-wide runner (null: the built-in refusal); answers
// the previous one, so a caller can put it back.
CaptureRunner cmd_SetCaptureRunner(CaptureRunner runner);

class CommandCapture {
 public:
  // The runner's status; on 0 the output lines are in out (emptied first).
  int Run(std::string_view command, std::vector<std::string>& out);
};
