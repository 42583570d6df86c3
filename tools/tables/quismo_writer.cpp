// The C text of the tables: one transition array per state that has
// transitions, then the state array.
#include <cstdio>

#include "base/sys/files/file_replace.h"
#include "base/sys/file_tests.h"
#include "base/text/message.h"
#include "tools/tables/quismo.h"

namespace {

struct KindRow {
  const char* name;
  bool text;    // the string stands in the row
  int number1;  // 1: ASCII code, 2: KEYWORD minimum
  bool substate;
};

// Indexed by token kind.
constexpr KindRow kKinds[16] = {
    {"", false, 0, false},
    {"ANY_TOK_C", false, 0, false},
    {"ASCII_TOK_C", false, 1, false},
    {"CHAR_TOK_C", true, 0, false},
    {"CONFSTR_TOK_C", true, 0, false},
    {"DECIMAL_TOK_C", false, 0, false},
    {"EOS_TOK_C", false, 0, false},
    {"EXPR_TOK_C", false, 0, false},
    {"FILENAME_TOK_C", false, 0, false},
    {"KEYWORD_TOK_C", true, 2, false},
    {"LAMBDA_TOK_C", false, 0, false},
    {"LOOKAHEAD_TOK_C", false, 0, true},
    {"REAL_TOK_C", false, 0, false},
    {"SUBEXPR_TOK_C", false, 0, true},
    {"SYMBOL_TOK_C", false, 0, false},
    {"TODELIM_TOK_C", true, 0, false},
};

// A C string literal's content that compiles and keeps every byte: quotes,
// backslashes, control characters and bytes above 127 are escaped.
std::string Escape(std::string_view text) {
  std::string out;
  for (char c : text) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default:
        if (byte < 32 || byte >= 127) {
          out += msg_Format("\\%03o", byte);
        } else {
          out += c;
        }
    }
  }
  return out;
}

// Appends the row of one transition; built in place, since a large grammar
// writes hundreds of thousands of rows.
void AppendRow(std::string& out, const QuismoTrans& trans) {
  const KindRow& kind = kKinds[trans.kind >= 0 && trans.kind < 16 ? trans.kind : 0];
  int number1 = 0;
  if (kind.number1 == 1) number1 = trans.text.empty() ? 0 : static_cast<signed char>(trans.text[0]);
  if (kind.number1 == 2) number1 = trans.minimum;
  out += '{';
  out += kind.name;
  out += ", ";
  out += trans.action1;
  out += ", ";
  out += trans.action2;
  out += ", \"";
  if (kind.text) out += Escape(trans.text);
  out += "\", ";
  out += std::to_string(number1);
  out += ", ";
  out += std::to_string(kind.substate ? trans.substate : 0);
  out += ", ";
  out += std::to_string(trans.next < 0 ? 0 : trans.next);
  out += '}';
}

}  // namespace

std::string quismo_format_tables(const QuismoGrammar& grammar) {
  std::string out;
  for (const QuismoState& state : grammar.states) {
    if (state.trans.empty()) continue;
    out += "static parstrans_t _far trans" + std::to_string(state.number) + "[] = {\n";
    for (std::size_t i = 0; i < state.trans.size(); ++i) {
      AppendRow(out, state.trans[i]);
      out += i + 1 < state.trans.size() ? ",\n" : "\n";
    }
    out += "};\n";
  }
  out += "static parsstate_t _far " + grammar.tableName + "[] = {\n";
  out += grammar.states.size() > 1 ? "{0, 0, NULL}" : "{0, 0, NULL},";
  for (std::size_t i = 1; i < grammar.states.size(); ++i) {
    const QuismoState& state = grammar.states[i];
    // A state without transitions points at no array (none is written).
    std::string trans = state.trans.empty() ? "NULL" : "trans" + std::to_string(state.number);
    out += ",\n{" + state.errorCode + ", " + std::to_string(state.trans.size()) + ", " + trans + "}";
  }
  out += "\n};\n";
  return out;
}

int quismo_write_tables(const std::string& path, const QuismoGrammar& grammar) {
  std::string text = quismo_format_tables(grammar);
  // A write-protected file stays as it is, as tolbun keeps its make file:
  // the rename would replace it, also for its owner or root.
  if (rafcc_Exists(path) && rafcc_NoWriteAccess(0, path)) {
    msg_ReportF(MSG_ERROR, "Cannot write the tables to %s: the file is write-protected", path);
    return -1;
  }
  // The tables replace the old file whole, or go in place to a terminal or
  // a pipe.
  FileReplacement out;
  out.WritesOutput();
  bool written = out.Open(path) == 0 && std::fwrite(text.data(), 1, text.size(), out.File().get()) == text.size() &&
                 out.Commit() == 0;
  if (written) return 0;
  msg_ReportF(MSG_ERROR, "Cannot write the tables to %s", path);
  return -1;
}
