// A peer's request reader on any bytes: the header, the request of the
// number read and its fields; every text read fits a protocol line, and a
// request read whole can be written again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/memory_connection.h"
#include "objects/server/protocol_request.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  QuietReports();
  FuzzConnection wire(data, size);
  BufferedSocket& connection = wire.get();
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
  return 0;
}
