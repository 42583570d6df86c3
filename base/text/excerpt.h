// Outside text quoted in a message: a line from a file, a server's status
// line. A hostile line of megabytes must not become a message of megabytes,
// nor put control bytes on the user's terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::size_t kExcerptLimit = 200;

// The text in double quotes: at most `limit` characters, control bytes by
// their display names (cstr_ControlName), "..." after a cut.
std::string cstr_Excerpt(std::string_view text, std::size_t limit = kExcerptLimit);
// The same without the quotes, for messages that show the text as it is.
std::string cstr_Shortened(std::string_view text, std::size_t limit = kExcerptLimit);
