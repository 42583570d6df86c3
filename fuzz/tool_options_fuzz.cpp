// The tool option adapter over every tool's option grammar: any command
// text either parses into handler calls or fails with a reported code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "compiler/options/genpcqual.h"
#include "fuzz/fuzz_support.h"

namespace fensil {
#include "fensil_options.inc"
}
namespace porwick {
#include "porwick_options.inc"
}
namespace tolbun {
#include "tolbun_options.inc"
}
namespace quismo {
#include "quismo_options.inc"
}

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Checks what every handler may rely on and keeps the texts as a tool
// would; a text ending in '!' stops the parse as a refusing handler does.
class FuzzOptions : public genpcqual {
 public:
  FuzzOptions() : genpcqual(14) {}
  int HandleOption(int id, int value, const std::string& name, int kind, const std::string& text) override {
    Check(id == -1 || (id >= 1 && id <= 14));
    Check(value >= 0 && value <= 4);
    if (id == -1) {
      Check(!name.empty());
      Check(kind >= 1 && kind <= 4);
      return 0;
    }
    Check(kind == 0);
    SetOptionString(id, text);
    Slot(id).value = value;
    return !text.empty() && text.back() == '!' ? -1 : 0;
  }
};

void ParseWith(std::span<parsstate_t> table, std::string_view text) {
  FuzzOptions options;
  int result = options.Parse(text, table);
  Check(result == 0 || result == -1 || result == 20 || result == 22 || result == 26 || result == 28);
  for (int id = 1; id <= 14; ++id) (void)genpcqual_VerboseMask(options.GetOptionString(id));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReportSinkScope quiet(QuietSink);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  ParseWith(fensil::fensil_options, text);
  ParseWith(porwick::porwick_options, text);
  ParseWith(tolbun::tolbun_options, text);
  ParseWith(quismo::quismo_options, text);
  return 0;
}
