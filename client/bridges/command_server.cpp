/*
 * Checks an address's length before the object model's router gets it: 99 characters still pass,
 * 100 are reported and refused.
 */
#include "client/bridges/command_server.h"

#include <string>

#include "base/text/message.h"
#include "objects/model/command_routing.h"

int SetCommandServer(std::string_view text) {
  if (text.size() > kMaxCommandServerAddress) {
    msg_ReportF(MSG_ERROR, "SetCommandServer: address longer than %zu characters: %s", kMaxCommandServerAddress,
                std::string(text));
    return -1;
  }
  SetCommandServerAddress(text);
  return 0;
}
