// Reading a FORMAT document into the format settings.
#include <string>

#include "base/doc/doc_handle.h"
#include "base/names/entry_readers.h"
#include "base/names/line_entry_io.h"
#include "base/names/logical_names.h"
#include "base/sys/proc/sys_interrupt.h"
#include "compiler/inputs/format_settings.h"

int fensil_read_format_file(std::string_view name, LogicalNames& names, FormatSettings& settings) {
  std::unique_ptr<DocHandle> document = doc_Open(name);
  if (!document) return -1;
  return fensil_read_format_document(*document, names, settings);
}

int fensil_read_format_document(DocHandle& document, LogicalNames& names, FormatSettings& settings) {
  // Only a regular file: a FIFO would block the open, a device never end.
  int opened = 0;
  std::unique_ptr<UncDocReader> node = document.OpenRegularForReading(ENC_UNKNOWN, opened);
  if (!node) return opened != 0 ? opened : -1;
  LineEntryReader reader(node.get(), 1);
  LineEntrySource entries(reader);
  // Conditions and definitions of the document act on the run's own
  // environment, so a format document can follow the same %IF switches as
  // the documents it formats.
  ConditionalReader conditional(entries, names);
  DocEntry entry;
  std::string position_text;
  int x = 0;
  int y = 0;
  int rc = 0;
  for (;;) {
    // A signal ends a long read as it ends the run.
    if (sys_StopRequested()) {
      rc = -1;
      break;
    }
    rc = conditional.NextEntry(entry);
    if (rc != 0) break;
    std::size_t position = 0;
    while (settings.ParseDirective(entry.text, position, 1, position_text, x, y) != 0) {
    }
  }
  int closed = node->Close();
  if (rc != -2) return rc;
  return closed;
}
