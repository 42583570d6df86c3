// The folder cache on any file text: reading lines and looking names up stay
// within their memory, and no line makes more than one entry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text/cstr.h"
#include "client/paint/folder_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FolderCache cache;
  std::size_t lines = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    cache.AddLine(line);
    ++lines;
    // Look-ups of what the line begins with must be safe whatever it holds.
    const std::string_view product = line.substr(0, line.find('|'));
    cache.Find(product);
    std::string upper(product);
    cstr_ToUpper(upper);
    cache.Find(upper);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (static_cast<std::size_t>(cache.Count()) > lines) std::abort();
  return 0;
}
