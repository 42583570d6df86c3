// The attribute-file reader on any document: it ends with a result, keeps
// its nesting bounded, and whatever tree it builds can be searched, changed
// and written again.
#include <cstddef>
#include <cstdint>

#include "base/doc/attr_file.h"
#include "base/names/temp_file.h"
#include "base/text/message.h"
#include "fuzz/doc_memory_reader.h"

namespace {

class NullWriter : public WRITER {
 public:
  std::string_view ClassName() const override { return "NULL_WRITER"; }
  int WriteEntry(const WString&) override { return 0; }
  int WriteLine8(std::string_view) override { return 0; }
  int WriteBlock(const char*, size_t) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = msg_SetLevelMask(0);
  (void)quiet;
  std::string_view document(reinterpret_cast<const char*>(data), size);
  FileCollector collector;
  FileCollectorScope scope(&collector);
  MemoryReader reader(document);
  AttrFile file;
  file.ReadFrom(reader);
  if (!file.IsValid()) return 0;
  std::string key;
  if (EntryNode* first = file.root()->child()) {
    key = first->text();
    if (first->child()) key += "/" + first->child()->text();
  }
  if (file.Select(key) == 0) {
    std::string value;
    while (file.Next(value) == 0) {
    }
  }
  file.NewSection("documents/fuzz.txt/ignored");
  file.Add("1");
  NullWriter sink;
  file.WriteInto(sink);
  file.Remove(key);
  return 0;
}
