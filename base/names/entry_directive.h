// Directives of entry documents: a content line whose text starts with '%'.
//
// `EntryDirective::Parse` reads the directive at the start of a text into the
// record (its kind, number, GRAPHIC flag, keyword, variable name, IF or DEFINE
// expression, and where it ends); a text that is no directive leaves kind 0.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "base/expr/expr_node.h"

// Directive kinds; the readers act on IF, DEFINE, the comment forms and the
// keyword directive, and pass the others on like any entry.
enum : int {
  DIRECTIVE_NONE = 0,
  DIRECTIVE_COMMENT = 1,        // %-
  DIRECTIVE_COMMENT_BEGIN = 2,  // %<-
  DIRECTIVE_COMMENT_END = 3,    // %>-
  DIRECTIVE_DEFINE = 4,
  DIRECTIVE_IF = 5,
  DIRECTIVE_PLUS = 6,           // %+
  DIRECTIVE_QUOTE = 7,          // %"
  DIRECTIVE_QUOTE_BEGIN = 8,    // %<"
  DIRECTIVE_QUOTE_END = 9,      // %>"
  DIRECTIVE_DUMMY = 10,
  DIRECTIVE_NOTE = 11,
  DIRECTIVE_IGNORE_BEGIN = 12,  // %<< or %< IGNORE
  DIRECTIVE_IGNORE_END = 13,    // %>> or %> IGNORE
  DIRECTIVE_OPEN_CLOSED = 15,   // %< ... >
  DIRECTIVE_OPEN = 16,          // %<
  DIRECTIVE_CLOSE = 17,         // %>
  DIRECTIVE_KEYWORD = 19,       // %(keyword)
  DIRECTIVE_QUERY = 20,         // %?
  DIRECTIVE_PS = 21,
  DIRECTIVE_LS = 22,
  DIRECTIVE_EQUATION = 24,      // %< EQUATION >
};

struct EntryDirective {
  int kind = DIRECTIVE_NONE;
  int number = 0;
  int flag = 0;  // GRAPHIC given in "%<"
  std::string keyword;
  std::string name;
  ExprPtr expression;  // IF and DEFINE
  size_t end = 0;      // position in the text just after the directive

  void Init() { Clear(); }
  void Clear();
  // Parses the directive at the start of the text; answers the kind.
  int Parse(std::string_view text);
  // The value that follows the directive in `text` (entry_DirectiveValue of
  // the text from the directive's end).
  std::string Value(std::string_view text) const;
};

// After optional blanks the text must start with '='; the value is what
// follows (after blanks) up to the end or up to "%-", trailing white space
// cut. No '=' gives "".
std::string entry_DirectiveValue(std::string_view text);
