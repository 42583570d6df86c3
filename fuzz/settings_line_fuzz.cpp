// The parser engine on generated tables: any input either parses with its
// position inside the text or fails with a position inside the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/parse/parser.h"
#include "base/parse/parser_table.h"
#include "fuzz/fuzz_support.h"

namespace settings {
#include "settings_table.inc"
}
namespace tokens {
#include "tokens_table.inc"
}
namespace structure {
#include "structure_table.inc"
}

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// Parse moves pos in place, so the bound is checked for both outcomes. A failed parse must leave
// no items and report the same position as pos; a successful one has its items walked up to AtEnd.
void ParseWith(Parser& parser, std::string_view text, std::size_t start) {
  std::size_t pos = start;
  int result = parser.Parse(text, pos);
  Check(pos <= text.size());
  if (result != 0) {
    Check(parser.AtEnd(0));
    Check(parser.ErrorPos() == pos);
    parser.ReportError();
    return;
  }
  for (std::size_t i = 0; !parser.AtEnd(i); ++i) {
    (void)parser.ItemCode(i);
    (void)parser.TakeText(i);
    // An item may come without an expression, so the pointer is tested before use.
    ExprPtr value = parser.ItemValue(i);
    if (value) Exercise(value.get());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReportSinkScope quiet(QuietSink);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  Parser parser;
  parser.Init(true, true, settings::settings_table);
  ParseWith(parser, text, 0);
  // The two low bits of flags give the four pairs of Init switches: flags 2 means false, true. The
  // same parser is set up anew for each parse.
  for (int flags = 0; flags < 4; ++flags) {
    parser.Init(flags & 1, flags & 2, tokens::tokens_table);
    ParseWith(parser, text, 0);
    parser.Init(flags & 1, flags & 2, structure::structure_table);
    // Starting halfway tests a nonzero start that stays inside the text: 5 bytes start at 2, an
    // empty input at 0.
    ParseWith(parser, text, size / 2);
  }
  return 0;
}
