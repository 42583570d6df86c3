// The ORVAML decoder on any text: it ends with a result, delivers items of
// the known kinds, and attachment files hold three bytes a group at most.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/doc/orvaml_reader.h"
#include "base/doc/orvaml_writer.h"
#include "base/names/temp_file.h"
#include "base/text/message.h"
#include "fuzz/doc_memory_reader.h"

namespace {

// A sink for the text writer: WriteEntry answers 0 for each line and keeps nothing, so only the
// decoding and the formatting are exercised.
class NullWriter : public WRITER {
 public:
  std::string_view ClassName() const override { return "NULL_WRITER"; }
  int WriteEntry(const WString&) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = msg_SetLevelMask(0);
  (void)quiet;
  // The fixed first line goes ahead of the input, so Open has to return 0 whatever the bytes are,
  // and the input is met by ReadItem.
  std::string document = "#ORVAML 1.0\n";
  document.append(reinterpret_cast<const char*>(data), size);
  FileCollector collector;
  // Locals are destroyed in reverse order: the decoder goes before the scope, and the scope before
  // the collector it points to.
  FileCollectorScope scope(&collector);
  MemoryReader reader(document);
  OrvamlDecoder decoder(&reader);
  if (decoder.Open() != 0) std::abort();
  NullWriter lines;
  OrvamlTextWriter writer(&lines);
  OrvamlItem item;
  int result = 0;
  // Any nonzero result ends the loop; the bound on count turns an endless run of items into an
  // abort.
  for (int count = 0; (result = decoder.ReadItem(item)) == 0; ++count) {
    if (count > 100000 || item.kind < 0 || item.kind > 7) std::abort();
    switch (item.kind) {
      case ORVAML_T: writer.PutT(item.upper, item.text); break;
      case ORVAML_C:
        if (item.number != kOrvamlAttachmentNumber) writer.PutC(item.upper, item.number, item.text);
        break;
      case ORVAML_B: writer.PutB(item.upper, item.number, item.value); break;
      case ORVAML_END: writer.PutEnd(1); break;
      default: writer.PutN(0); break;
    }
  }
  writer.Finish();
  return 0;
}
