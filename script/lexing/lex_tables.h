// The vocabulary of the svx language: reserved words, datatype words (each
// with the TypeCode it declares) and delimiters, in the order they are
// matched. Two-character delimiters come before their one-character
// prefixes, and "StringList" before "String".
#pragma once

#include <span>
#include <string_view>

struct LexWord {
  std::string_view text;
  int code;
};

using LexTable = std::span<const LexWord>;

enum ReservedCode : int {
  RW_CLASS = 1,
  RW_IF = 2,
  RW_ELSE = 3,
  RW_LOOP = 4,
  RW_BREAK = 5,
  RW_RETURN = 6,
  RW_CONST = 7,
  RW_TRY = 8,
  RW_CATCH = 9,
  RW_THROW = 10,
  RW_ITERATE = 11,
  RW_IN = 12,
};

enum DelimiterCode : int {
  DL_PLUS = 1,
  DL_MINUS = 2,
  DL_DIVIDE = 3,
  DL_TIMES = 4,
  DL_LPAREN = 5,
  DL_RPAREN = 6,
  DL_EQUAL = 7,
  DL_NOTEQUAL = 8,
  DL_LESSEQUAL = 9,
  DL_LESS = 10,
  DL_GREATEREQUAL = 11,
  DL_GREATER = 12,
  DL_AND = 13,
  DL_OR = 14,
  DL_NOT = 15,
  DL_SEMICOLON = 16,
  DL_ASSIGN = 17,
  DL_COMMA = 18,
  DL_DOT = 19,
  DL_LBRACE = 20,
  DL_RBRACE = 21,
};

LexTable ReservedWords();
LexTable DatatypeWords();
LexTable DelimiterWords();

// The row of the first word of the table that the text starts with, or
// null. With whole_word, the character after the word must not continue a
// name (letter, digit, '_' or '$').
const LexWord* LexTable_Match(std::string_view text, LexTable table, bool whole_word);
// The text of a code; empty when the table has no such code.
std::string_view LexTable_NameOf(int code, LexTable table);

// Letters, digits, '_' and '$'.
bool IsNameChar(char c);
