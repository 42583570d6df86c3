#include "objects/model/command_routing.h"

#include "base/sys/sys_time.h"
#include "base/text/message.h"
#include "engine/execute_command.h"
#include "objects/model/kv_object.h"
#include "objects/server/kv_server.h"

namespace {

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

int RunRemoteCommand(std::string_view server, std::string_view line) {
  if (server.empty()) return -1;
  auto fail = [&](const char* what) {
    msg_Report(msg_Format("%.*s: %s : %.*s", static_cast<int>(line.size()), line.data(), what,
                          static_cast<int>(server.size()), server.data()),
               MSG_ERROR);
    return -1;
  };
  // One connection per line: the server keeps no session between commands.
  KVServerBinding binding(server, nullptr);
  KVServer& link = *binding.Server();
  if (link.Connect() != 1) return fail("can not connect to");
  if (link.Login(sys_UserId()) != 1) return fail("can not login to");
  int status = 1;
  link.LocalKVCommand(line, status);
  if (status != 0) return fail("command was not successful");
  return 0;
}

int FailureFromResult(int result, int& flag) {
  flag = result == -1 ? 1 : 0;
  return flag;
}
