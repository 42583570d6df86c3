// The parser table of the command language, generated at build time from
// grammars/command.grm. A recognised command records an item with action
// code 1 whose tag is its row in CommandTable; each argument an item with
// action code 2.
#pragma once

#include <span>

#include "base/parse/parser_table.h"

inline constexpr int kCommandItem = 1;
inline constexpr int kArgumentItem = 2;

std::span<parsstate_t> CommandGrammarTable();
