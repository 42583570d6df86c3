// The window-layout reader on any file text: reading stays within its
// memory, and what the writer makes of the records it read reads back as
// the same records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "client/app/window_layout.h"

namespace {

// Two records count as the same only when all five fields agree; the round trip below rests on
// this.
bool Same(const WindowLayout& a, const WindowLayout& b) {
  return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h && a.bindericons == b.bindericons;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  WindowLayout records[3];
  int status = layout_ParseLines(
      kClientLayoutPrefix,
      [&text](std::string& line) {
        // The callback hands out one line per call with 0, and -2 once the text is used up.
        if (text.empty()) return -2;
        const std::size_t end = text.find('\n');
        line = std::string(text.substr(0, end));
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Without a newline the rest is the last line and everything is removed; otherwise the
        // newline goes too. "a\nb" yields "a", "b", then -2.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        return 0;
      },
      &records[0], &records[1], &records[2]);
  // Malformed lines must not make the first read fail: any input has to give 0.
  if (status != 0) std::abort();
  std::vector<std::string> lines = layout_Format(kClientLayoutPrefix, &records[0], &records[1], &records[2]);
  std::size_t next = 0;
  WindowLayout again[3];
  layout_ParseLines(
      kClientLayoutPrefix,
      [&](std::string& line) {
        // next lives outside the callback, so each call continues where the last one stopped.
        if (next == lines.size()) return -2;
        line = lines[next++];
        return 0;
      },
      &again[0], &again[1], &again[2]);
  for (int i = 0; i < 3; ++i) {
    if (!Same(records[i], again[i])) std::abort();
  }
  return 0;
}
