/*
 * Supplies script lines one at a time, either from text in memory or from a file that is read
 * whole before the first line is handed out.
 */
#include "script/script_source.h"

#include "base/names/path_names.h"
#include "base/names/settings_source.h"
#include "base/text/message.h"

TextLineSource::TextLineSource(std::string_view text) {
  while (!text.empty()) {
    // A break at the very end adds no empty line, while one in the middle does: "a\n\nb\n" gives
    // "a", "" and "b".
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines_.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
}

int TextLineSource::NextLine(std::string& line) {
  if (next_ >= lines_.size()) return -2;
  // The line is moved out of the list, so a source can be read through only once.
  line = std::move(lines_[next_++]);
  return 0;
}

std::unique_ptr<ScriptLineSource> OpenScriptSource(std::string_view path) {
  std::vector<std::string> lines;
  int status = names_ReadLines(path_Prepare(path), [&](const std::string& line) {
    if (!line.starts_with('%')) lines.push_back(line);
    return 0;
  });
  if (status != 0) {
    msg_PrintStderr(msg_Format("File not found: %.*s", static_cast<int>(path.size()), path.data()),
                    MSG_ERROR);
    return nullptr;
  }
  return std::make_unique<TextLineSource>(std::move(lines));
}
