/*
 * Chooses where a command line runs: in this process through ExecuteCommand, or at a server whose
 * address is held once for the whole process. RouteCommand reads the address at each call, so a
 * change affects later commands only. The remote path reports an error and gives -1; it does not
 * fall back to running the line locally.
 */
#include "objects/command_routing.h"

#include "base/text/message.h"
#include "engine/execute_command.h"
#include "objects/kv_object.h"

namespace {

std::string& ServerAddress() {
  static std::string address;
  return address;
}

}  // namespace

const std::string& CommandServerAddress() { return ServerAddress(); }
void SetCommandServerAddress(std::string_view address) { ServerAddress().assign(address); }

int RouteCommand(std::string_view product, std::string_view line, const KVObject* tracer) {
  std::string server = CommandServerAddress();
  if (server.empty() || product.empty()) return ExecuteCommand(line);
  if (tracer != nullptr) tracer->Trace(server + ": " + std::string(line));
  return RunRemoteCommand(server, line);
}

int RunRemoteCommand(std::string_view server, std::string_view line) {
  if (server.empty()) return -1;
  // This program links no server client: a configured server can never be
  // reached, which is reported like a refused connection.
  msg_Report(msg_Format("%.*s: can not connect to : %.*s", static_cast<int>(line.size()), line.data(),
                        static_cast<int>(server.size()), server.data()),
             MSG_ERROR);
  return -1;
}

int FailureFromResult(int result, int& flag) {
  // Only -1 counts as failure: a result of 2 gives flag 0.
  flag = result == -1 ? 1 : 0;
  return flag;
}
