// The rows of a parser table, as the table generator writes them.
//
// A table is an array of state rows indexed by state number. Row 0 is
// {0, 0, NULL} and is never run; every parse starts in state 1. A state row
// names the error code that a parse returns when it fails in that state and
// the state's transitions, which are tried in order. Generated tables are
// included as text ("#include "<table>.inc"") after this header; they use
// the row types, the token-kind enumerators and the `_far` qualifier of old
// segmented targets, which means nothing here.
#pragma once

#include <cstddef>
#include <cstdint>

#define _far

// Token kinds of a transition; the numbers are part of the table format.
enum : std::int32_t {
  ANY_TOK_C = 1,
  ASCII_TOK_C = 2,
  CHAR_TOK_C = 3,
  CONFSTR_TOK_C = 4,
  DECIMAL_TOK_C = 5,
  EOS_TOK_C = 6,
  EXPR_TOK_C = 7,
  FILENAME_TOK_C = 8,
  KEYWORD_TOK_C = 9,
  LAMBDA_TOK_C = 10,
  LOOKAHEAD_TOK_C = 11,
  REAL_TOK_C = 12,
  SUBEXPR_TOK_C = 13,
  SYMBOL_TOK_C = 14,
  TODELIM_TOK_C = 15,
};

struct ParserTransRow {
  std::int32_t kind;      // one of the _TOK_C codes
  std::int32_t action;    // > 0: a match records an item with this code
  std::int32_t tag;       // copied into the item
  const char* text;       // literal, keyword, delimiter set or pair; "" if unused
  std::int32_t param;     // KEYWORD: minimum abbreviation; ASCII: character code
  std::int32_t substate;  // SUBEXPR, LOOKAHEAD: the state to run
  std::int32_t next;      // state to continue with; <= 0 ends the run
};

struct ParserStateRow {
  std::int32_t error;  // returned when the parse fails in this state
  std::int32_t count;  // number of transitions
  const ParserTransRow* trans;
};

// Generated tables declare their arrays with these names; tables are
// constant data, so the names carry the const.
using parstrans_t = const ParserTransRow;
using parsstate_t = const ParserStateRow;
