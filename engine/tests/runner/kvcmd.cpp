// A minimal program around the command engine for the tests that run
// commands as processes: its arguments form one command line, which runs
// once. Reports go to standard error, result lines to standard output; the
// exit code is 1 when the command failed, as the console program's is.
#include <string>

#include "engine/dispatch/execute_command.h"

int main(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) line += ' ';
    line += argv[i];
  }
  return ExecuteCommand(line) == -1 ? 1 : 0;
}
