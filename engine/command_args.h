// The argument texts of one command line and the small services every
// handler uses to read them.
//
// A CommandArgs is filled by ExecuteCommand from the parse of one line and
// lives until the handler returns; handlers only read it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

using CommandArgs = std::vector<std::string>;

// Argument `index` (from 0), or null past the last argument. The pointer is
// valid while the arguments live.
const std::string* GetArgument(const CommandArgs& args, int index);

// Argument `index`, or the empty text past the last argument.
std::string ArgumentOr(const CommandArgs& args, int index, std::string_view fallback = {});

// 1 when an item of `items` equals `text` byte for byte: with `blank_ends_item`
// the item is compared up to its first blank, without it only the item's
// first text.size() characters count (so "p1" matches "p10"). Else 0.
int cmd_ListHasItem(const std::vector<std::string>& items, bool blank_ends_item,
                    std::string_view text);
