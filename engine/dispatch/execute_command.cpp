#include "engine/dispatch/execute_command.h"

#include <string_view>
#include <utility>

#include "base/db/cil_files.h"
#include "base/parse/parser.h"
#include "base/sys/check_round.h"
#include "base/sys/proc/sys_interrupt.h"
#include "base/text/message.h"
#include "engine/dispatch/command_grammar.h"
#include "engine/command_table.h"

namespace {

// Walks the items of a successful parse: the last command item names the
// row, argument items fill the list in order.
void CollectCommandItems(Parser& parser, int& index, CommandArgs& args) {
  for (size_t i = 0; !parser.AtEnd(i); ++i) {
    if (parser.ItemCode(i) == kCommandItem) {
      index = parser.ItemTag(i);
    } else if (parser.ItemCode(i) == kArgumentItem) {
      args.push_back(parser.TakeText(i));
    }
  }
}

// Trailing words that two commands take without their usage naming them.
constexpr std::pair<std::string_view, std::size_t> kUnlistedWords[] = {
    {"delete product", 1},   // "forced"
    {"release product", 1},  // "keeplock"
};

// How many arguments a row takes at most: one for each "<...>" of its usage
// and for each bracketed word ("[force]"), and its unlisted words.
std::size_t MaxArguments(const CommandRow& row) {
  std::size_t count = 0;
  for (const auto& [name, words] : kUnlistedWords) {
    if (name == row.name) count += words;
  }
  std::string_view usage = row.usage;
  for (std::size_t i = 0; i < usage.size(); ++i) {
    if (usage[i] == '<') ++count;
    if (usage[i] == '[' && i + 1 < usage.size() && usage[i + 1] != '<') ++count;
  }
  return count;
}

}  // namespace

int ParseCommandLine(std::string_view line, int& index, CommandArgs& args) {
  Parser parser;
  parser.Init(true, true, CommandGrammarTable());
  parser.ReadEscapes(true);
  size_t pos = 0;
  if (parser.Parse(line, pos) != 0) {
    msg_Report("kivrasto: Invalid command:", MSG_ERROR);
    parser.ReportError();
    return -1;
  }
  CollectCommandItems(parser, index, args);
  // Whatever follows the recognised part, quotes and inner blanks included,
  // is one more argument.
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos < line.size()) {
    args.emplace_back(line.substr(pos));
  }
  return 0;
}

int ExecuteCommand(std::string_view line, bool* ends_session) {
  if (ends_session) *ends_session = false;
  CommandArgs args;
  int index = -1;
  if (ParseCommandLine(line, index, args) != 0) {
    return -1;
  }
  if (index < 0) {
    return 0;
  }
  if (index >= kCommandCount) {
    msg_ReportF(MSG_ERROR, "kivrasto: Invalid command: %d", index);
    return -1;
  }
  const CommandRow& row = CommandTable[static_cast<size_t>(index)];
  for (const std::string& arg : args) {
    if (arg.size() > kMaxArgument) {
      // Handlers build store lines and paths from arguments; a cut argument
      // would silently name something else.
      msg_ReportF(MSG_ERROR, "%s: argument too long (%zu characters, at most %zu): %.40s...",
                  row.name, arg.size(), kMaxArgument, arg);
      return -1;
    }
  }
  // Words after a complete command are no part of it: running it without
  // them would do something else than the line asked for. The row without a
  // name (the flags) takes its text as it is, and "help me" asks for the
  // list as plainly as "help" does.
  if (row.name[0] != '\0' && index != kHelpRow && args.size() > MaxArguments(row)) {
    msg_ReportF(MSG_ERROR, "%s: too many arguments: %s", row.name, args.back());
    return -1;
  }
  if (ends_session) *ends_session = index == kExitRow || index == kQuitRow;
  // A signal during the command stops it at a safe point and unwinds it
  // like a failure; the program then ends, as the user asked.
  InterruptScope interrupts;
  CheckRound checks(row.name[0] != '\0' ? row.name : nullptr);
  const unsigned long long damaged = cil_DamagedLists();
  const int rc = row.handler(args, row.name);
  interrupts.EndIfInterrupted();
  // A walk stops at a list it cannot read (which is reported): whatever the
  // handler made of the rest left that list's records out, so its answer is
  // no success.
  if (rc == 0 && cil_DamagedLists() != damaged) return -1;
  return rc;
}

