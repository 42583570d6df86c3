// The web client's XML reader on any text, embedded documents included: it
// ends, the tree it builds writes out again, and every decoded file goes
// with the input's own collector.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/names/temp_file.h"
#include "base/text/message.h"
#include "web/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = msg_SetLevelMask(0);
  (void)quiet;
  FileCollector collector;
  FileCollectorScope scope(&collector);
  XmlDocument document;
  XmlElement* root = document.ParseText(std::string(reinterpret_cast<const char*>(data), size));
  if (root == nullptr) std::abort();
  StringListWriter writer;
  document.Write(writer);
  // What the writer puts out reads back without trouble.
  XmlDocument again;
  if (again.ParseText(writer.Text()) == nullptr) std::abort();
  return 0;
}
