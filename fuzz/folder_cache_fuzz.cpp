// The folder cache on any file text: every line either is skipped or gives
// an entry that its own product name finds, ignoring case.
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
    const std::string_view product = line.substr(0, line.find('|'));
    if (!product.empty()) {
      const FolderEntry* entry = cache.Find(product);
      if (entry == nullptr) std::abort();
      std::string upper(product);
      cstr_ToUpper(upper);
      if (cache.Find(upper) == nullptr) std::abort();
    }
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  if (static_cast<std::size_t>(cache.Count()) > lines) std::abort();
  return 0;
}
