// The expression parser in both syntaxes, and the evaluator and walkers on
// every tree that parses.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "base/expr/expr_parser.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ReportSinkScope quiet(QuietSink);
  std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int syntax = 0; syntax < 3; ++syntax) {
    ExprParser parser;
    parser.SetCSyntax(syntax > 0);
    parser.SetDottedNames(syntax == 2);
    std::size_t pos = 0;
    ExprPtr tree = parser.Parse(text, pos);
    if (pos > text.size()) std::abort();
    if (!tree) continue;
    ExprPtr copy = expr_Copy(tree.get());
    Exercise(copy.get());
  }
  return 0;
}
