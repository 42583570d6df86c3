// The client's reply reader on any bytes: it ends with one of its four
// results, plain or scrambled, and never reads past a bounded line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/memory_connection.h"
#include "objects/server/protocol_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietReports();
  FuzzConnection wire(data, size);
  BufferedSocket& connection = wire.get();
  // Two replies in a row, as a client reads them on one connection.
  for (int i = 0; i < 2; ++i) {
    CPingPong request(connection, "hi");
    int result = request.ReceiveReply();
    if (result < PROTO_OK || result > PROTO_SERVER_ERROR) std::abort();
    if (connection.mode() != 0 && connection.mode() != 1) std::abort();
    if (result == PROTO_SERVER_ERROR && request.error_text().size() > kProtoMaxLine) std::abort();
  }
  return 0;
}
