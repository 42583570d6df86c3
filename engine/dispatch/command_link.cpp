/*
 * Adapts ExecuteCommand to the document layer's interface through one function-local static, built
 * on first use.
 */
#include "engine/dispatch/command_link.h"

#include "engine/dispatch/execute_command.h"

int EngineCommandInterface::RunCommand(std::string_view command) {
  return ExecuteCommand(command) == 0 ? 0 : -1;
}

EngineCommandInterface& cmd_EngineCommandInterface() {
  static EngineCommandInterface host;
  return host;
}
