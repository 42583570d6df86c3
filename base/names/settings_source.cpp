#include "base/names/settings_source.h"

#include "base/names/entry_readers.h"
#include "base/names/line_entry_io.h"
#include "base/names/text_file_nodes.h"
#include "base/names/uncdoc_nodes.h"
#include "base/sys/file_io.h"
#include "base/text/wstring.h"

namespace {

// The entries of a document file in any of the line formats: the reader
// recognises a release-5 or release-6 signature and decodes accordingly; a
// plain file gives one content entry per line.
class FileEntrySource : public EntryHandler {
 public:
  explicit FileEntrySource(std::string_view path)
      : node_(nullptr, RefPtr<TextFileReader>::Adopt(new TextFileReader(WString(path), 0))), reader_(&node_, 0) {}
  int Open() { return node_.Open(); }
  int NextEntry(DocEntry& entry) override { return source_.NextEntry(entry); }

 private:
  UncDocReader node_;
  LineEntryReader reader_;
  LineEntrySource source_{reader_};
};

}  // namespace

int names_ReadLines(std::string_view path, const std::function<int(const std::string&)>& line) {
  SysFile file;
  std::string message;
  int not_found = 0;
  if (path.empty() || rafcc_OpenRead(file, path, message, not_found) != 0) return -1;
  std::string text;
  for (;;) {
    int rc = rafcc_Read(file, text);
    if (rc == -2) return 0;
    if (rc != 0) return rc;
    if (int stop = line(text)) return stop;
  }
}

std::unique_ptr<EntryHandler> names_OpenEntries(std::string_view path) {
  if (path.empty()) return nullptr;
  auto source = std::make_unique<FileEntrySource>(path);
  if (source->Open() != 0) return nullptr;
  return source;
}
