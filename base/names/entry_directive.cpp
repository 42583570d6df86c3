/*
 * Reads the '%' directive at the start of an entry's text by running a grammar table over it and
 * copying the parser's items into the record. Each parse clears the record first, so one record
 * can serve many texts; a text the grammar rejects leaves kind 0 and end 0. Value reads on from
 * `end`, so it has to be given the text that was parsed.
 */
#include "base/names/entry_directive.h"

#include <span>

#include "base/parse/parser.h"
#include "base/parse/parser_table.h"
#include "base/text/cstr.h"

namespace {
#include "DirectiveGrammar.inc"

enum : int {
  ACTION_KIND = 1,
  ACTION_NUMBER = 2,
  ACTION_FLAG = 3,
  ACTION_KEYWORD = 4,
  ACTION_EXPRESSION = 5,
  ACTION_NAME = 6,
};
}  // namespace

void EntryDirective::Clear() {
  kind = DIRECTIVE_NONE;
  number = 0;
  flag = 0;
  keyword.clear();
  name.clear();
  expression.reset();
  end = 0;
}

int EntryDirective::Parse(std::string_view text) {
  Clear();
  if (text.empty() || text.front() != '%') return kind;
  Parser parser;
  parser.Init(true, true, std::span<parsstate_t>(DirectiveGrammar));
  size_t pos = 0;
  if (parser.Parse(text, pos) != 0) return kind;
  for (size_t i = 0; !parser.AtEnd(i); ++i) {
    switch (parser.ItemCode(i)) {
      case ACTION_KIND:
        kind = parser.ItemTag(i);
        break;
      case ACTION_NUMBER:
        number = parser_DecimalValue(parser.TakeText(i));
        break;
      case ACTION_FLAG:
        flag = 1;
        break;
      case ACTION_KEYWORD:
        keyword = parser.TakeText(i);
        break;
      case ACTION_EXPRESSION:
        expression = parser.ItemValue(i);
        break;
      case ACTION_NAME:
        name = parser.TakeText(i);
        break;
    }
  }
  end = pos;
  return kind;
}

std::string EntryDirective::Value(std::string_view text) const {
  // An `end` past a shorter text gives an empty view, where substr would throw.
  return entry_DirectiveValue(end <= text.size() ? text.substr(end) : std::string_view());
}

std::string entry_DirectiveValue(std::string_view text) {
  size_t pos = 0;
  while (pos < text.size() && text[pos] == ' ') ++pos;
  if (pos == text.size() || text[pos] != '=') return {};
  ++pos;
  while (pos < text.size() && cstr_IsSpace(text[pos])) ++pos;
  std::string_view value = text.substr(pos);
  // The comment is cut before the trailing blanks, so "= a b %- note" gives "a b" without the
  // blank before "%-".
  size_t comment = value.find("%-");
  if (comment != std::string_view::npos) value = value.substr(0, comment);
  while (!value.empty() && cstr_IsSpace(value.back())) value.remove_suffix(1);
  return std::string(value);
}
