#include "compiler/options/genpcqual.h"

#include <algorithm>

#include "base/text/message.h"
#include "base/text/parse_chars.h"

namespace {

enum : int {
  kCodeOption = 1,
  kCodeString = 2,
  kCodeValueKeyword = 3,
  kCodeDecimal = 4,
  kCodeName = 5,
  kCodeDefinitions = 6,
  kCodeValue = 7,
};

struct ErrorText {
  int code;
  const char* text;
};

constexpr ErrorText kErrorTexts[] = {
    {20, "Invalid option"},
    {22, "Invalid file specification"},
    {24, "Integer expected"},
    {26, "Invalid string"},
    {28, "'=' expected"},
};

}  // namespace

int genpcqual::Parse(std::string_view command, std::span<parsstate_t> table) {
  command_ = {};
  argument_ends_.clear();
  return ParseText(command, table);
}

int genpcqual::ParseArguments(std::span<const std::string> arguments, std::span<parsstate_t> table) {
  std::string command;
  argument_ends_.clear();
  argument_ends_.reserve(arguments.size());
  for (const std::string& argument : arguments) {
    if (!argument_ends_.empty()) command += ' ';
    command += argument;
    argument_ends_.push_back(command.size());
  }
  command_ = command;
  const int result = ParseText(command, table);
  command_ = {};
  argument_ends_.clear();
  return result;
}

int genpcqual::ParseArguments(int argc, const char* const* argv, std::span<parsstate_t> table) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc && argv != nullptr; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");
  return ParseArguments(arguments, table);
}

int genpcqual::ParseText(std::string_view command, std::span<parsstate_t> table) {
  parser_.Init(true, true, table);
  std::size_t pos = 0;
  while (pos < command.size()) {
    std::size_t start = pos;
    int code = parser_.Parse(command, pos);
    if (code != 0) {
      genpcqual_ErrorMessage(code);
      parser_.ReportError();
      return code;
    }
    option_end_ = pos;
    const int result = HandleItems();
    pos = option_end_;
    if (result != 0) return result;
    // A grammar whose first state can match nothing would otherwise parse
    // the same place for ever.
    if (pos == start) break;
  }
  return 0;
}

int genpcqual::HandleItems() {
  int id = 0;
  int value = 0;
  bool positional = false;  // the word is the option itself, not its value
  std::string name;
  std::string text;
  // A definition is complete with its value: it is handed over at once and
  // its parts are emptied for the next one.
  auto define = [&](int kind) {
    if (id != -1) return;
    HandleOption(-1, 0, name, kind, text);
    name.clear();
    text.clear();
  };
  for (std::size_t i = 0; !parser_.AtEnd(i); ++i) {
    switch (parser_.ItemCode(i)) {
      case kCodeOption:
        id = parser_.ItemTag(i);
        positional = id == 1;
        if (positional) text = parser_.TakeText(i);
        break;
      case kCodeString:
        positional = false;
        text = parser_.TakeText(i);
        define(GENPC_KIND_STRING);
        break;
      case kCodeValueKeyword:
        define(parser_.ItemTag(i));
        break;
      case kCodeDecimal:
        text = parser_.TakeText(i);
        define(GENPC_KIND_DECIMAL);
        break;
      case kCodeName:
        name = parser_.TakeText(i);
        break;
      case kCodeDefinitions:
        id = -1;
        break;
      case kCodeValue:
        value = parser_.ItemTag(i);
        break;
      default:
        break;
    }
  }
  if (id < 1) return 0;
  TakeWholeFileWord(id, positional, text, option_end_);
  return HandleOption(id, value, name, 0, text);
}

void genpcqual::TakeWholeFileWord(int id, bool positional, std::string& text, std::size_t& end) const {
  if (argument_ends_.empty() || text.empty() || text.size() > end) return;
  if (std::find(file_words_.begin(), file_words_.end(), id) == file_words_.end()) return;
  // The grammar reads a file word as the last thing of its option, as it
  // stands in the text; a value it made into something else (a quoted
  // text) is left as the grammar gave it.
  const std::size_t start = end - text.size();
  if (command_.substr(start, text.size()) != text) return;
  // The argument the word starts in is the first one to end after its
  // start: no word starts on the blank that joins two arguments.
  const auto found = std::upper_bound(argument_ends_.begin(), argument_ends_.end(), start);
  if (found == argument_ends_.end()) return;
  const std::size_t argument_start = found == argument_ends_.begin() ? 0 : *(found - 1) + 1;
  // The blanks the grammar skipped before the word are the name's own when
  // they open its argument (" x.txt") or follow the option's '=' there
  // ("-output= x"); those after another option in the same argument
  // ("-silent x.txt") only separate the two.
  std::size_t from = start;
  while (from > argument_start && parse_IsBlank(command_[from - 1])) --from;
  if (from != argument_start && (positional || (command_[from - 1] != '=' && command_[from - 1] != ':'))) {
    from = start;
  }
  text.assign(command_.substr(from, *found - from));
  end = *found;
}

OptionSlot& genpcqual::Slot(int id) {
  if (id < 1 || static_cast<std::size_t>(id) >= slots_.size()) {
    scratch_ = OptionSlot{};
    return scratch_;
  }
  return slots_[static_cast<std::size_t>(id)];
}

const OptionSlot& genpcqual::Slot(int id) const {
  static const OptionSlot kNone;
  if (id < 1 || static_cast<std::size_t>(id) >= slots_.size()) return kNone;
  return slots_[static_cast<std::size_t>(id)];
}

void genpcqual::SetOptionString(int id, std::string text) {
  OptionSlot& slot = Slot(id);
  slot.text = std::move(text);
  slot.given = true;
}

std::string genpcqual::GetOptionString(int id) const { return Slot(id).text; }

void genpcqual_ErrorMessage(int code) {
  for (const ErrorText& entry : kErrorTexts) {
    if (entry.code == code) {
      msg_Report(entry.text, MSG_ERROR);
      return;
    }
  }
  msg_Report("genpcqual: Unknown error code", MSG_ERROR);
}

int genpcqual_VerboseMask(std::string_view text) {
  int mask = 0;
  bool all = false;
  bool silent = false;
  for (char c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    switch (c) {
      case 'F': mask |= MSG_FATAL; break;
      case 'E': mask |= MSG_ERROR; break;
      case 'W': mask |= MSG_WARNING; break;
      case 'I': mask |= MSG_INFO; break;
      case 'A': all = true; break;
      case 'S': silent = true; break;
      default: break;
    }
  }
  if (silent) return 0;
  return all ? 63 : mask;
}
