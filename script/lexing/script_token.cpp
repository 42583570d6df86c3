/*
 * Answers the parser's questions about a token and turns it back into text. What the code and text
 * fields mean depends on kind, so the methods branch on kind before reading them. Text rebuilds
 * words from the lexer's tables, and UnexpectedText wraps that result, cut to a bounded length, in
 * a message with the line number.
 */
#include "script/lexing/script_token.h"

#include "base/text/message.h"
#include "script/lexing/compile_messages.h"
#include "script/lexing/lex_tables.h"

// On 0 the caller's variable keeps its old value; GetIdentifier does the same.
int ScriptToken::GetDatatype(int& type) const {
  if (kind != TK_DATATYPE) return 0;
  type = code;
  return 1;
}

int ScriptToken::GetIdentifier(std::string& name) const {
  if (kind != TK_IDENTIFIER) return 0;
  name = text;
  return 1;
}

bool ScriptToken::IsExprPart() const {
  switch (kind) {
    case TK_GLUE:
    case TK_IDENTIFIER:
    case TK_STRING:
    case TK_INT:
    case TK_FLOAT:
      return true;
    case TK_DELIMITER:
      // Relies on the numbering of DelimiterCode: 1 to 15 are the operators and parentheses.
      // Semicolon (16), assign (17) and the braces (20, 21) end an expression run, while comma and
      // dot are let in by name.
      return (code >= DL_PLUS && code <= DL_NOT) || code == DL_COMMA || code == DL_DOT;
    default:
      return false;
  }
}

std::string ScriptToken::Text() const {
  switch (kind) {
    case TK_GLUE:
      return " ";
    case TK_RESERVED:
      return std::string(LexTable_NameOf(code, ReservedWords()));
    case TK_DATATYPE:
      return std::string(LexTable_NameOf(code, DatatypeWords()));
    case TK_DELIMITER:
      return std::string(LexTable_NameOf(code, DelimiterWords()));
    case TK_IDENTIFIER:
      return text;
    case TK_STRING: {
      std::string quoted = "\"";
      for (char c : text) {
        quoted += c;
        // A quote inside the string is doubled: say "hi" is written back as "say ""hi""".
        if (c == '"') quoted += '"';
      }
      return quoted + "\"";
    }
    case TK_INT:
      // Written from the value, so a source number such as 3.00001, scanned as an int, comes back
      // as 3.
      return std::to_string(code);
    case TK_FLOAT:
      // The source text, so that the expression parser reads the number the
      // script wrote.
      return text;
    default:
      return {};
  }
}

std::string ScriptToken::UnexpectedText() const {
  switch (kind) {
    case TK_EOF:
      return msg_Format("Line %d: Unexpected EOF", line);
    case TK_UNKNOWN: {
      std::size_t at = code >= 0 && static_cast<std::size_t>(code) <= text.size()
                           ? static_cast<std::size_t>(code)
                           : text.size();
      return msg_Format("Line %d: Unknown token: ", line) + script_ShownBefore(std::string_view(text).substr(0, at)) +
             "??" + script_ShownAfter(std::string_view(text).substr(at));
    }
    case TK_GLUE:
      return msg_Format("Line %d: Unexpected glue", line);
    case TK_RESERVED:
      return msg_Format("Line %d: Unexpected reserved word: %s", line, script_ShownAfter(Text()));
    case TK_DATATYPE:
      return msg_Format("Line %d: Unexpected datatype %s", line, script_ShownAfter(Text()));
    case TK_DELIMITER:
      return msg_Format("Line %d: Unexpected delimiter %s", line, script_ShownAfter(Text()));
    case TK_IDENTIFIER:
      return msg_Format("Line %d: Unexpected identifier %s", line, script_ShownAfter(Text()));
    case TK_STRING:
      // The cut counts the opening quote, so a long string loses its closing quote and ends in
      // "..." instead.
      return msg_Format("Line %d: Unexpected string %s", line, script_ShownAfter(Text()));
    case TK_INT:
      return msg_Format("Line %d: Unexpected int %s", line, script_ShownAfter(Text()));
    case TK_FLOAT:
      return msg_Format("Line %d: Unexpected float %s", line, script_ShownAfter(Text()));
    default:
      return {};
  }
}
