// The generated table of the command language (grammars/command.grm).
#include "engine/dispatch/command_grammar.h"

#include "base/parse/parser_table.h"
#include "CommandGrammar.inc"

std::span<parsstate_t> CommandGrammarTable() { return CommandGrammar; }
