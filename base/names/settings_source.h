// Reading the text files of this layer: settings, convert and file-type
// files. Every such read goes through here, so that opening them as
// documents is one change in one place.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/names/entry_handler.h"

// Calls `line` for each line of the file, without its line end, until it
// answers non-zero (which is then the result). 0 at the end of the file, -1
// when the file cannot be opened (not reported: a missing settings file is
// no error).
int names_ReadLines(std::string_view path, const std::function<int(const std::string&)>& line);

// The file's entries, for the entry readers; none when the file cannot be
// opened (not reported).
std::unique_ptr<EntryHandler> names_OpenEntries(std::string_view path);
