// Reading grammar text: each line is parsed with the generator's own line
// grammar and turned into states and transitions.
#include <charconv>

#include "base/parse/parser.h"
#include "base/text/message.h"
#include "tools/tables/quismo.h"

namespace {

// The action codes of the line grammar; the table below names them.
enum : int {
  // The first item of a parsed line carries one of the five codes up to QG_COMMENT and picks the
  // command in ReadLine; the codes after them mark operands.
  QG_TABBEGIN = 1,
  QG_STATE,
  QG_TRANS,
  QG_TABEND,
  QG_COMMENT,
  QG_NAME,
  QG_STATENAME,
  QG_ERRCODE,
  QG_KIND,
  QG_STRING,
  QG_KEYWORD,
  QG_MINIMUM,
  QG_SUBSTATE,
  QG_NEXT,
  QG_ACTION1,
  QG_ACTION2,
};

#include "tools/tables/quismo_lines.inc"

// Codes the reader raises itself, matching entries of the message list in quismo_report. Syntax
// errors need none here, as Parse returns their code and ReadLine passes it on.
constexpr int kTabbeginTwice = 50;
constexpr int kTabbeginMissing = 52;
constexpr int kTabendTwice = 54;
constexpr int kConfstrShort = 62;
constexpr int kAsciiLong = 66;

// Folds ASCII letters only. State names and references to them both go through here, so "nowhere"
// and "NOWHERE" are one name; table names, error codes and actions keep their case.
std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

// from_chars accepts no leading plus sign, so it is removed first. Text without digits, or a
// number too large for int, leaves the result at 0.
int ToInt(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

class GrammarReader {
 public:
  explicit GrammarReader(QuismoGrammar& grammar) : grammar_(grammar) {
    parser_.Init(true, true, quismo_lines);
  }

  void ReadLine(std::string_view line);

 private:
  // Only the first error of the reading pass is reported.
  void Report(std::string_view text, int position, int code) {
    // The TABEND notice passes even after an error, and since quismo_report returns 0 for it, it
    // never marks the grammar as broken.
    if (code != kTabendTwice && grammar_.error) return;
    if (quismo_report(text, position, code, number_) != 0) grammar_.error = true;
  }
  void AddState(std::size_t& index);
  void AddTrans(std::size_t& index);

  QuismoGrammar& grammar_;
  Parser parser_;
  int number_ = 0;  // of the line being read
};

void GrammarReader::ReadLine(std::string_view line) {
  // Counted before parsing, so the first line is 1 and empty lines count as well.
  ++number_;
  std::size_t pos = 0;
  int code = parser_.Parse(line, pos);
  if (code != 0) {
    // The caret stands under the character where the line stopped making
    // sense.
    Report(line, static_cast<int>(pos) + 1, code);
    return;
  }
  std::size_t index = 0;
  if (parser_.AtEnd(index)) return;  // an empty line
  switch (parser_.ItemCode(index++)) {
    case QG_TABBEGIN: {
      std::string name = parser_.TakeText(index);
      // A non-empty table name doubles as the sign that TABBEGIN was seen; the first name is kept.
      if (grammar_.tableName.empty()) {
        grammar_.tableName = std::move(name);
      } else {
        Report(line, 0, kTabbeginTwice);
      }
      break;
    }
    case QG_STATE:
      AddState(index);
      break;
    case QG_TRANS:
      AddTrans(index);
      break;
    case QG_TABEND:
      // TABEND only sets a flag: lines after it are still read and added.
      if (grammar_.tabEnd) {
        Report(line, 0, kTabendTwice);
      } else {
        grammar_.tabEnd = true;
      }
      break;
    default:  // a comment
      break;
  }
}

void GrammarReader::AddState(std::size_t& index) {
  QuismoState state;
  // The number equals the state's index. PARSEEXIT already holds index 0, so the first declared
  // state gets 1.
  state.number = static_cast<int>(grammar_.states.size());
  state.name = parser_.ItemTag(index) == 1 ? std::string("-") : Upper(parser_.TakeText(index));
  ++index;
  state.errorCode = parser_.TakeText(index++);
  grammar_.states.push_back(std::move(state));
}

void GrammarReader::AddTrans(std::size_t& index) {
  QuismoTrans trans;
  // Operands are told apart by code, not position, since each kind of transition has its own set;
  // whatever is absent keeps its default.
  for (; !parser_.AtEnd(index); ++index) {
    switch (parser_.ItemCode(index)) {
      case QG_KIND:
        trans.kind = parser_.ItemTag(index);
        break;
      case QG_STRING:
      case QG_KEYWORD:
        trans.text = quismo_decode_codes(parser_.TakeText(index));
        break;
      case QG_MINIMUM:
        trans.minimum = ToInt(parser_.TakeText(index));
        break;
      case QG_SUBSTATE:
        trans.substateName = Upper(parser_.TakeText(index));
        break;
      case QG_NEXT:
        if (parser_.ItemTag(index) == 1) {
          trans.nextFollowing = true;
          // The state being filled is the last one, so the current size is the number the
          // following state will get: within state 1 the size is 2. quismo_check reports the case
          // where no state follows.
          trans.next = static_cast<int>(grammar_.states.size());
        } else {
          // Only the name is stored, because the state may be declared further down; quismo_check
          // turns it into a number.
          trans.nextName = Upper(parser_.TakeText(index));
        }
        break;
      case QG_ACTION1:
        trans.action1 = parser_.TakeText(index);
        break;
      case QG_ACTION2:
        trans.action2 = parser_.TakeText(index);
        break;
      default:
        break;
    }
  }
  // Both lengths are those of the decoded text, so "<200>" counts as one character.
  if (trans.kind == CONFSTR_TOK_C && trans.text.size() < 2) Report(trans.text, 0, kConfstrShort);
  if (trans.kind == ASCII_TOK_C && trans.text.size() > 1) Report(trans.text, 0, kAsciiLong);
  // back() needs a state to exist, which holds because quismo_read_grammar adds PARSEEXIT before
  // the first line is read.
  grammar_.states.back().trans.push_back(std::move(trans));
}

}  // namespace

std::string quismo_decode_codes(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A '<' that is the last character starts no code and is kept as it stands.
    if (c != '<' || i + 1 == text.size()) {
      out += c;
      continue;
    }
    unsigned value = 0;
    std::size_t at = i + 1;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
      // Reducing at each digit keeps long digit runs from overflowing and gives the same
      // remainder: 321 goes 3, 32, 65, which is 'A'.
      value = (value * 10 + static_cast<unsigned>(text[at] - '0')) % 256;
      ++at;
    }
    if (at < text.size() && text[at] != '>') msg_Report("ERROR: Missing '>' in <122>", MSG_ERROR);
    // Character 0 ends the string, as it would end it in the table.
    if (value == 0) break;
    out += static_cast<char>(value);
    i = at;  // the character that ended the code is dropped
  }
  return out;
}

int quismo_read_grammar(QuismoGrammar& grammar, std::string_view document) {
  grammar = QuismoGrammar{};
  QuismoState exit;
  exit.name = "PARSEEXIT";
  // PARSEEXIT must come first: number 0 is what a transition leaving the parser refers to.
  grammar.states.push_back(std::move(exit));
  GrammarReader reader(grammar);
  while (!document.empty()) {
    std::size_t end = document.find('\n');
    std::string_view line = document.substr(0, end);
    // Without a final newline the rest of the text is the last line; with one, no extra empty line
    // follows.
    document.remove_prefix(end == std::string_view::npos ? document.size() : end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    reader.ReadLine(line);
  }
  if (grammar.tableName.empty() && !grammar.error) {
    quismo_report("", 0, kTabbeginMissing);
    grammar.error = true;
  }
  if (grammar.error) {
    // A failed read leaves no states behind, so quismo_check and the writer must run only after a
    // result of 0.
    grammar.states.clear();
    return -1;
  }
  return 0;
}
