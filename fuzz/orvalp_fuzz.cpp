// The ORVALP tokenizer on any text, with a condition environment so that
// COND elements evaluate: it ends, and every line it reports is bounded.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/names/logical_names.h"
#include "base/text/message.h"
#include "compiler/inputs/orvalp_parser.h"
#include "base/names/char_stream.h"
#include "web/web_streams.h"

namespace {

class Lines : public OrvalpHandler {
 public:
  void TextLine(const WString& text) override {
    if (text.View().size() > kOrvalpFirstLineLimit) std::abort();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const int quiet = msg_SetLevelMask(0);
  (void)quiet;
  LineReader lines(RefPtr<InStream>::Adopt(new TextMemoryReader(std::string(reinterpret_cast<const char*>(data), size))));
  lines.Open();
  CharStream in(&lines, false);
  LogicalNames names;
  Lines handler;
  int rc = orvalp_parse(in, handler, &names);
  if (rc != 0 && rc != -1) std::abort();
  return 0;
}
