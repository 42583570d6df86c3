/*
 * Bounds-checked access to a command's arguments, where a missing one gives null or a fallback,
 * and a search through a list of texts.
 */
#include "engine/command_args.h"

const std::string* GetArgument(const CommandArgs& args, int index) {
  if (index < 0 || static_cast<size_t>(index) >= args.size()) {
    return nullptr;
  }
  return &args[static_cast<size_t>(index)];
}

std::string ArgumentOr(const CommandArgs& args, int index, std::string_view fallback) {
  const std::string* arg = GetArgument(args, index);
  return arg ? *arg : std::string(fallback);
}

int cmd_ListHasItem(const std::vector<std::string>& items, bool blank_ends_item,
                    std::string_view text) {
  for (const std::string& item : items) {
    std::string_view view(item);
    if (blank_ends_item) {
      // Without a blank, find gives npos and substr keeps the whole item. "p1 w" is compared as
      // "p1", so "p" doesn't match it.
      view = view.substr(0, view.find(' '));
      if (view == text) {
        return 1;
      }
    } else if (view.substr(0, text.size()) == text && view.size() >= text.size()) {
      return 1;
    }
  }
  return 0;
}
