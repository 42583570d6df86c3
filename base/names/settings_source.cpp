#include "base/names/settings_source.h"

#include <vector>

#include "base/sys/file_io.h"

namespace {

// Each line of a plain text file is one content entry.
class LinesEntrySource : public EntryHandler {
 public:
  explicit LinesEntrySource(std::vector<std::string> lines) : lines_(std::move(lines)) {}
  int NextEntry(DocEntry& entry) override {
    if (next_ >= lines_.size()) return -2;
    entry.Reset();
    entry.text = std::move(lines_[next_++]);
    return 0;
  }

 private:
  std::vector<std::string> lines_;
  size_t next_ = 0;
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
  std::vector<std::string> lines;
  if (names_ReadLines(path, [&](const std::string& line) {
        lines.push_back(line);
        return 0;
      }) != 0)
    return nullptr;
  return std::make_unique<LinesEntrySource>(std::move(lines));
}
