// The icon-file reader on any text: it answers 0 or -1, and a picture it
// accepts has exactly the block its size asks for.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "toolkit/icon/icon_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::size_t at = 0;
  auto next_line = [&](std::string& line) {
    if (at >= text.size()) return false;
    std::size_t end = text.find('\n', at);
    if (end == std::string_view::npos) end = text.size();
    line.assign(text.substr(at, end - at));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    at = end + 1;
    return true;
  };
  IconImage image;
  int result = tk_ParseIconLines(next_line, image);
  if (result != 0 && result != -1) std::abort();
  if (result == 0) {
    if (image.pixels == nullptr || image.width % 16 != 0 || image.height < 0) std::abort();
    // Every byte of the block is there to read.
    volatile unsigned sum = 0;
    for (long i = 0; i < static_cast<long>(image.width / 8) * image.height; ++i) sum = sum + image.pixels[i];
  }
  return 0;
}
