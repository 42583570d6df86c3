/*
 * Start refuses whatever text it gets, so RunCaptured gives 1 or -1 and no line reaches its
 * consumer.
 */
#include "base/sys/proc/cmd_runner.h"

int CmdRunner::Start(std::string_view) { return -1; }

int CmdRunner::RunCaptured(std::string_view command, LineConsumer&) {
  if (command.empty()) return 1;
  return Start(command) == 0 ? 0 : -1;
}

CmdRunner& cmd_Runner() {
  static CmdRunner runner;
  return runner;
}
