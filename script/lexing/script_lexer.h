// Room script/lexing: a script's text becomes tokens: the value type codes,
// the token table, the lexer, the token stream and where source lines come from.
//
// The svx lexer: scans the lines of one script into tokens, one per call.
//
// Words of the three word tables win over everything else; what is left is
// read by the token grammar (grammars/svx_tokens.grm): a string, a number or
// a symbol. Text nothing can read becomes an unknown token holding the line
// and the position where reading failed, and the rest of that line is
// skipped; the lexer itself never fails. The end of the line source (or a
// failure of it) gives EOF tokens from then on.
#pragma once

#include <cstdint>
#include <string>

#include "base/parse/parser.h"
#include "script/lexing/script_token.h"

// Where the lexer's lines come from.
class ScriptLineSource {
 public:
  virtual ~ScriptLineSource() = default;
  // 0 with the next line (without its line end), -2 at the end; any other
  // answer is a failure, which ends the script as its end would.
  virtual int NextLine(std::string& line) = 0;
};

class ScriptLexer {
 public:
  ScriptLexer();
  void Init(ScriptLineSource* source);
  // 0 with the next line in the buffer, or the source's code.
  int ReadLine();
  ScriptToken NextToken();
  // Scans one token into a token the caller reuses.
  void NextToken(ScriptToken& token);

 private:
  void ScanWord(ScriptToken& token);
  void ScanNumber(ScriptToken& token, std::size_t start, std::size_t end);
  void Unknown(ScriptToken& token, std::size_t position);

  ScriptLineSource* source_ = nullptr;
  Parser parser_;
  std::string line_;
  std::size_t pos_ = 0;
  int line_count_ = 0;
  std::int64_t sequence_ = 0;
  bool ended_ = false;
};
