#include "compiler/options/genpcqual.h"

#include "base/text/message.h"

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
    if (int result = HandleItems(); result != 0) return result;
    // A grammar whose first state can match nothing would otherwise parse
    // the same place for ever.
    if (pos == start) break;
  }
  return 0;
}

int genpcqual::HandleItems() {
  int id = 0;
  int value = 0;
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
        if (id == 1) text = parser_.TakeText(i);
        break;
      case kCodeString:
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
  if (id >= 1) return HandleOption(id, value, name, 0, text);
  return 0;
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
