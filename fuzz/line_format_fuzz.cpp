// The line-format reader on any document: it ends with a result, never
// reads past its input, and every entry it delivers can be written again in
// each format.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "base/names/line_entry_io.h"
#include "base/names/temp_file.h"
#include "base/text/message.h"
#include "fuzz/doc_memory_reader.h"

namespace {

// Discards what the line writers format and answers 0, so no write ever fails.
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
  if (size < 1) return 0;
  // The first byte picks the settings and the rest is the document. With 44, bits 0 and 1 are
  // clear, the conversion is 1 + 11 % 7 = 5, and bit 5 turns flat conversion on.
  const int mode = data[0];
  std::string_view document(reinterpret_cast<const char*>(data + 1), size - 1);
  FileCollector collector;
  FileCollectorScope scope(&collector);
  MemoryReader reader(document);
  LineEntryReader entries(&reader, mode & 1);
  entries.SetConversion((mode & 2) ? R5_NO_CONVERSION : 1 + (mode >> 2) % 7);
  entries.SetFlatConversion((mode >> 5) & 1);
  NullWriter sink;
  LineEntryWriter flat(&sink, mode & 1, LFMT_FLAT);
  LineEntryWriter r5(&sink, mode & 1, LFMT_R5);
  LineEntryWriter r6(&sink, 0, LFMT_R6);
  r5.SetConversion(1 + (mode >> 2) % 7);
  DocEntry entry;
  int result = 0;
  for (int count = 0; (result = entries.Next(entry)) == 0; ++count) {
    if (count > 100000) std::abort();
    // Each writer gets a fresh copy, so a change made by one Put can not reach the next writer.
    DocEntry copy = entry;
    flat.Put(copy);
    copy = entry;
    r5.Put(copy);
    copy = entry;
    // The R6 writer is given no binary entry: the flag is cleared and the class becomes text, as
    // this loop passes on no block after an entry.
    copy.binary_follows = 0;
    if (copy.entry_class == ENTRY_CLASS_BINARY) copy.entry_class = ENTRY_CLASS_TEXT;
    r6.Put(copy);
  }
  if (result == 0) std::abort();
  return 0;
}
