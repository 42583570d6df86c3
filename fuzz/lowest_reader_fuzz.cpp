// The lowest-text reader on any text and xtr file: it ends with a result
// and never reads past its inputs. The input is the text, a NUL byte, and
// the xtr file (a release-6 document); without a NUL there is no xtr file.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/names/line_entry_io.h"
#include "base/names/temp_file.h"
#include "base/names/entry_readers.h"
#include "base/text/message.h"
#include "compiler/lowest/lowest_reader.h"
#include "fuzz/doc_memory_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = msg_SetLevelMask(0);
  (void)quiet;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::size_t split = input.find('\0');
  std::string_view text = input.substr(0, split);
  FileCollector collector;
  FileCollectorScope scope(&collector);
  MemoryReader text_node(text);
  LineEntryReader text_reader(&text_node, 1);
  LineEntrySource text_entries(text_reader);
  std::unique_ptr<MemoryReader> xtr_node;
  std::unique_ptr<LineEntryReader> xtr_reader;
  std::unique_ptr<LineEntrySource> xtr_entries;
  if (split != std::string_view::npos) {
    xtr_node = std::make_unique<MemoryReader>(input.substr(split + 1));
    xtr_reader = std::make_unique<LineEntryReader>(xtr_node.get(), 1);
    xtr_entries = std::make_unique<LineEntrySource>(*xtr_reader);
  }
  NullWriter sink;
  LineEntryWriter document(&sink, 0, LFMT_R6);
  LowestReader reader;
  // Markers that the text may or may not hold, as users set them.
  reader.ReadText(text_entries, xtr_entries.get(), document, "fuzz.xtr", "<!--", "-->");
  LowestReader plain;
  MemoryReader again(text);
  LineEntryReader again_reader(&again, 1);
  LineEntrySource again_entries(again_reader);
  plain.ReadText(again_entries, nullptr, document, "fuzz.xtr", "", "");
  return 0;
}
