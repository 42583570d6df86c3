// The core of the parser-table generator: grammar text in, C tables out.
//
// A run reads the grammar document line by line (quismo_read_grammar, with
// the engine and the generator's own line table), checks the references
// between states (quismo_check) and writes the tables (quismo_write_tables).
// Grammar errors are reported in a framed form (quismo_report); a grammar
// with an error writes nothing.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct QuismoTrans {
  int kind = 0;               // token kind, 1 to 15
  std::string text;           // after decoding character codes
  std::string nextName;       // upper-cased; empty with nextFollowing
  bool nextFollowing = false;  // "-": the state declared after this one
  int next = 0;
  int minimum = 0;            // KEYWORD
  std::string substateName;   // SUBEXPR, LOOKAHEAD; upper-cased
  int substate = 0;
  std::string action1;        // as written
  std::string action2;
};

struct QuismoState {
  int number = 0;        // 0 for PARSEEXIT, then 1, 2, 3 in declaration order
  std::string name;      // upper-cased
  std::string errorCode;  // as written
  std::vector<QuismoTrans> trans;
  bool referenced = false;
};

struct QuismoGrammar {
  std::vector<QuismoState> states;  // PARSEEXIT first; index = number
  std::string tableName;
  bool tabEnd = false;
  bool error = false;  // set by the first reported error of the reading
};

// Reads the grammar document. 0 on success; -1 when an error was reported,
// and then the state list is released.
int quismo_read_grammar(QuismoGrammar& grammar, std::string_view document);

// Resolves the next and sub-state names and reports missing and
// unreferenced states. 0 or -1.
int quismo_check(QuismoGrammar& grammar);

// Reports a framed diagnostic at error level: "Line N" when `line` is not
// 0, the text (at most 200 characters of it: a grammar line of megabytes
// gives a frame of a few lines), a caret under column `position` (1-based;
// none for 0 or beyond the quoted part) and the message of `code`.
// Returns 0 for the information code 54, else 1.
int quismo_report(std::string_view text, int position, int code, int line = 0);
// The code of a grammar that ends without TABEND (the program refuses it).
inline constexpr int kQuismoTabendMissing = 53;

// Decodes character codes written as '<', decimal digits and '>'.
std::string quismo_decode_codes(std::string_view text);

// The C source of the tables.
std::string quismo_format_tables(const QuismoGrammar& grammar);

// Writes the tables to `path` (through a sibling temporary file, so that a
// failed write leaves no partial table). 0, or -1 after a report when the
// file cannot be written.
int quismo_write_tables(const std::string& path, const QuismoGrammar& grammar);
