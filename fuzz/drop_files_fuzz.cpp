// The readers of dropped file lists on any bytes: the first byte chooses a
// DROPFILES block (even) or a uri-list (odd). A block that reads gives
// whole names with no zero byte in them and writes back to the same names;
// a uri-list gives only absolute names with no zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/drop_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t* rest = data + 1;
  std::size_t n = size - 1;
  std::vector<std::string> names;
  if ((data[0] & 1) == 0) {
    // A copy of exactly the bytes given, so that reading one past them is seen.
    std::vector<unsigned char> block(rest, rest + n);
    bool ok = pw::ReadDropFiles(block.empty() ? nullptr : block.data(), block.size(), &names);
    if (!ok && !names.empty()) std::abort();
    for (const std::string& name : names) {
      if (name.empty() || name.find('\0') != std::string::npos) std::abort();
    }
    if (ok) {
      std::vector<unsigned char> again = pw::BuildDropFiles(names);
      std::vector<std::string> back;
      if (!pw::ReadDropFiles(again.data(), again.size(), &back) || back != names) std::abort();
    }
  } else {
    std::string text(reinterpret_cast<const char*>(rest), n);
    bool ok = pw::ReadUriList(text, &names);
    if (ok == names.empty()) std::abort();
    for (const std::string& name : names) {
      if (name.empty() || name[0] != '/' || name.find('\0') != std::string::npos) std::abort();
    }
  }
  return 0;
}
