/*
 * Keeps one process-wide server address and picks by it, for each command line, between the engine
 * in this process and that server.
 */
#include "objects/model/command_routing.h"

#include "base/text/message.h"
#include "engine/dispatch/execute_command.h"
#include "objects/model/kv_object.h"

namespace {

// A function-local static is built on first use, so static initialisers elsewhere can already call
// the accessors.
std::string& AddressSlot() {
  static std::string address;
  return address;
}

}  // namespace

const std::string& CommandServerAddress() { return AddressSlot(); }
void SetCommandServerAddress(std::string_view address) { AddressSlot().assign(address); }

int RouteCommand(std::string_view product, std::string_view line, const KVObject* tracer) {
  std::string server = CommandServerAddress();
  if (server.empty() || product.empty()) return ExecuteCommand(line);
  if (tracer != nullptr) tracer->Trace(server + ": " + std::string(line));
  return RunRemoteCommand(server, line);
}

int FailureFromResult(int result, int& flag) {
  flag = result == -1 ? 1 : 0;
  return flag;
}
