// Reference checks of a read grammar and the framed form of every
// diagnostic of the generator.
#include <string>
#include <string_view>
#include <unordered_map>

#include "base/text/excerpt.h"
#include "base/text/message.h"
#include "tools/tables/quismo.h"

namespace {

struct CodeMessage {
  int code;
  const char* text;
};

constexpr CodeMessage kMessages[] = {
    {20, "E - Illegal command"},
    {22, "E - Error in state"},
    {24, "E - Error in trans"},
    {26, "E - Decimal expected"},
    {28, "E - Symbol expected"},
    {30, "E - Identifier or '-' expected"},
    {32, "E - Decimal or identifier expected"},
    {34, "E - Decimal or identifier expected"},
    {38, "E - Decimal or identifier expected"},
    {50, "E - TABBEGIN already declared"},
    {52, "E - TABBEGIN is missing"},
    {53, "E - TABEND is missing"},
    {54, "I - TABEND already missing"},
    {56, "E - Referenced nextstate is missing"},
    {58, "E - Referenced substate is missing"},
    {60, "E  - Unreferenced state"},
    {62, "E - Start and stop character must be specified in CONFSTR trans"},
    {64, "E - Ctrl char in CHAR or TODELIM"},
    {66, "E - More than 1 character in ASCII trans"},
};

constexpr int kNextMissing = 56;
constexpr int kSubstateMissing = 58;
constexpr int kUnreferenced = 60;
constexpr int kTabendTwice = 54;

// The states by name, built once for the whole check: a grammar of tens of
// thousands of states would otherwise be searched from its start for every
// transition. A name declared twice stands for its first state.
class StateIndex {
 public:
  explicit StateIndex(QuismoGrammar& grammar) {
    by_name_.reserve(grammar.states.size());
    for (QuismoState& state : grammar.states) by_name_.try_emplace(state.name, &state);
  }
  QuismoState* Find(const std::string& name) const {
    const auto found = by_name_.find(name);
    return found == by_name_.end() ? nullptr : found->second;
  }

 private:
  std::unordered_map<std::string_view, QuismoState*> by_name_;
};

}  // namespace

namespace {

// A grammar line as the report shows it: a byte that is no printable ASCII
// character (control bytes, and the upper half, which would reach the
// terminal as a broken character or a control code of its own) as "\xNN".
std::string Shown(std::string_view text) {
  std::string shown;
  shown.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 && c != '\t') || byte >= 0x7F) {
      shown += msg_Format("\\x%02X", byte);
    } else {
      shown += c;
    }
  }
  return shown;
}

}  // namespace

int quismo_report(std::string_view text, int position, int code, int line) {
  const std::string rule(39, '=');
  msg_Report(rule, MSG_ERROR);
  msg_Report(" ", MSG_ERROR);
  if (line > 0) msg_Report("Line " + std::to_string(line), MSG_ERROR);
  if (!text.empty()) msg_Report(Shown(cstr_Shortened(text)), MSG_ERROR);
  if (position > 0 && static_cast<std::size_t>(position) <= kExcerptLimit) {
    // The caret stands under the shown form of the character.
    const std::size_t column = Shown(text.substr(0, static_cast<std::size_t>(position - 1))).size();
    msg_Report(std::string(column, ' ') + "^", MSG_ERROR);
  } else if (!text.empty()) {
    msg_Report(" ", MSG_ERROR);
  }
  for (const CodeMessage& message : kMessages) {
    if (message.code == code) msg_Report(message.text, MSG_ERROR);
  }
  msg_Report(" ", MSG_ERROR);
  msg_Report(rule, MSG_ERROR);
  msg_Report(" ", MSG_ERROR);
  return code == kTabendTwice ? 0 : 1;
}

int quismo_check(QuismoGrammar& grammar) {
  bool failed = false;
  const StateIndex states(grammar);
  for (std::size_t index = 0; index < grammar.states.size(); ++index) {
    for (QuismoTrans& trans : grammar.states[index].trans) {
      if (trans.nextFollowing) {
        if (index + 1 < grammar.states.size()) {
          grammar.states[index + 1].referenced = true;
          trans.next = grammar.states[index + 1].number;
        } else {
          quismo_report("-", 0, kNextMissing);
          failed = true;
        }
      } else if (QuismoState* next = states.Find(trans.nextName)) {
        next->referenced = true;
        trans.next = next->number;
      } else {
        quismo_report(trans.nextName, 0, kNextMissing);
        failed = true;
      }
      if (trans.kind == 11 || trans.kind == 13) {  // LOOKAHEAD, SUBEXPR
        if (QuismoState* sub = states.Find(trans.substateName)) {
          sub->referenced = true;
          trans.substate = sub->number;
        } else {
          quismo_report(trans.substateName, 0, kSubstateMissing);
          failed = true;
        }
      }
    }
  }
  if (failed) return -1;
  // The first declared state is where every parse starts; it needs no
  // reference.
  for (std::size_t index = 2; index < grammar.states.size(); ++index) {
    const QuismoState& state = grammar.states[index];
    if (state.referenced) continue;
    std::string name = state.name == "-" ? msg_Format("State nr: %d", state.number) : state.name;
    quismo_report(name, 0, kUnreferenced);
    failed = true;
  }
  return failed ? -1 : 0;
}
