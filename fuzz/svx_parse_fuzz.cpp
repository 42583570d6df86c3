// The svx lexer and parser on arbitrary text: every token of the text is
// scanned and written back, and the whole text is compiled into a syntax
// tree, which is dumped. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "script/syntax/script_parser.h"
#include "script/lexing/script_source.h"

namespace {

int Quiet(std::string_view, int) { return 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  TextLineSource lexer_source(text);
  ScriptLexer lexer;
  lexer.Init(&lexer_source);
  for (;;) {
    ScriptToken token = lexer.NextToken();
    (void)token.Text();
    (void)token.UnexpectedText();
    if (token.kind == TK_EOF) break;
  }

  TextLineSource parser_source(text);
  ScriptParser parser;
  parser.SetPrinter(Quiet);
  parser.Begin(&parser_source);
  std::unique_ptr<ProgramNode> program = parser.Parse();
  parser.End();
  if (program != nullptr) {
    std::string dump;
    program->Dump(dump, 0);
    (void)nodelist_ReturnsOnAllPaths(program->declarations);
  }
  return 0;
}
