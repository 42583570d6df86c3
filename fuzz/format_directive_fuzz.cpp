// Format directives on any text: every directive found moves the position
// on, and whatever was stored reads back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compiler/inputs/format_settings.h"

// Runs one FormatSettings over the whole input twice, first with apply 0 and then with 1, so the
// second pass starts from whatever the first left in it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  FormatSettings settings;
  std::string position_text;
  int x = 0;
  int y = 0;
  for (int apply = 0; apply <= 1; ++apply) {
    std::size_t position = 0;
    for (;;) {
      std::size_t before = position;
      int index = settings.ParseDirective(text, position, apply, position_text, x, y);
      // Zero ends the pass; any other index must advance the position, which bounds a pass to at
      // most size directives.
      if (index == 0) {
        if (position != before) std::abort();
        break;
      }
      if (index < 1 || index > FORMAT_USER || position <= before || position > text.size()) std::abort();
    }
  }
  std::string value;
  for (int index = 0; index <= FORMAT_SLOTS; ++index) settings.GetValue(index, value);
  for (const FormatUserEntry& entry : settings.users()) {
    // Addresses are compared, so two entries sharing a name would abort too.
    if (settings.FindUser(entry.name) != &entry) std::abort();
  }
  return 0;
}
