// Tokens of the svx lexer.
#pragma once

#include <cstdint>
#include <string>

enum TokenKind : int {
  TK_EOF = 1,
  TK_UNKNOWN = 2,  // text: the whole line; code: the error position in it
  TK_GLUE = 3,     // white space or a line end
  TK_RESERVED = 4,
  TK_DATATYPE = 5,
  TK_DELIMITER = 6,
  TK_IDENTIFIER = 7,
  TK_STRING = 8,
  TK_INT = 9,
  TK_FLOAT = 10,
};

struct ScriptToken {
  int kind = TK_EOF;
  // The line the token was scanned from (from 1); a line-end glue carries
  // the number of the line that ended.
  int line = 0;
  // Counts every scanning step: a later token has a larger number.
  std::int64_t sequence = 0;
  // The word code (kinds 4-6), the integer (9) or the error position (2).
  std::int32_t code = 0;
  // An identifier's name, a string's contents, the whole line of an unknown
  // token, or a float's source text.
  std::string text;
  float real = 0.0F;  // kind 10

  bool IsReserved(int word) const { return kind == TK_RESERVED && code == word; }
  bool IsDelimiter(int word) const { return kind == TK_DELIMITER && code == word; }
  // 1 with the type code of a datatype word, else 0.
  int GetDatatype(int& type) const;
  // 1 with the name of an identifier, else 0.
  int GetIdentifier(std::string& name) const;
  // Whether the token may stand inside an expression run.
  bool IsExprPart() const;
  // The token written back as expression text.
  std::string Text() const;
  // "Line %d: Unexpected ..." for a token no rule accepts.
  std::string UnexpectedText() const;
};
