// The runner behind the built-in System: runs a command with its output
// captured into lines. On this system a command text is never handed to a
// shell, so the process-wide runner refuses it and System fails.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CommandCapture {
 public:
  // The runner's status; on 0 the output lines are in out (emptied first).
  int Run(std::string_view command, std::vector<std::string>& out);
};
