// Searching a file's content for a text.
#pragma once

#include <string_view>

#include "base/text/wstring.h"

// 1 when the file holds the text (in the escaped 8-bit form), ignoring case
// in the Latin-1 form with the flag; the whole file is searched, NUL bytes
// included. 0 when not found, for an empty text, or when the file cannot be
// read whole.
int util_FileContainsText(const WString& name, const WString& text, int ignore_case);
int util_FileContainsText(std::string_view name, std::string_view text, int ignore_case);
