// A peer's request reader on any bytes: the header, the request of the
// number read and its fields; every text read fits a protocol line, and a
// request read whole can be written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/text/message.h"
#include "fuzz/memory_connection.h"
#include "objects/protocol_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = msg_SetLevelMask(0);
  (void)quiet;
  int chunk = 1;
  std::string_view input = FuzzInput(data, size, chunk);
  MemoryTransport transport(input, chunk);
  BufferedSocket connection;
  connection.SetTransport(&transport);
  for (int i = 0; i < 4; ++i) {
    ProtocolStatus header(connection, 0, "");
    int number = 0;
    if (header.ReadHeader(number) != PROTO_OK || number == 0) break;
    auto request = proto_NewRequest(number, connection);
    if (request == nullptr) break;
    if (request->NumberDiffers(number)) std::abort();
    int result = request->ReadFields();
    if (result != PROTO_OK && result != PROTO_UNEXPECTED && result != PROTO_FAILED) std::abort();
    if (result != PROTO_OK) break;
    for (const std::string* text : {&request->FirstText(), &request->SecondText(), &request->ThirdText()})
      if (text->size() > kProtoMaxLine) std::abort();
    int written = request->WriteRequest();
    if (written != PROTO_OK && written != PROTO_FAILED) std::abort();
  }
  connection.SetTransport(nullptr);
  return 0;
}
