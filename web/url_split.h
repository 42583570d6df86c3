// Splitting a web URL into what a session needs, and reading the hrefs of a
// server's answers.
#pragma once

#include <string>
#include <string_view>

#include "base/text/wstring.h"

// Splits "scheme://host:port/dir/name". 1 with the parts: the port is 80
// unless given; the directory begins and ends with '/' ("/" when the URL
// has none); leading "./" pairs are dropped. A URL without "://" has no
// scheme and no host and is a path. 0 (all parts empty) for an empty URL, a
// scheme without a host, or a port that is not 1 to 5 digits up to 65535
// followed by the end or '/'.
int web_SplitUrl(std::string_view url, std::string& scheme, std::string& host, int& port, std::string& directory,
                 std::string& name);

// The text with every "%XX" (two hexadecimal digits) turned into its byte;
// a '%' without two digits stays.
std::string url_PercentDecode(std::string_view text);

// The path an href of an answer names: an absolute URL gives its path
// (from the first '/' after the host, "/" without one), a path stays; then
// percent-decoded and read as UTF-8.
WString web_HrefPath(std::string_view href);

// The name a local file takes after a URL's last segment: the segment
// decoded and read as UTF-8 (so every spelling of its escapes gives one
// name), in the system's 8-bit form, where a byte that is not UTF-8 stays
// that byte (as an escape); '/', '\\' and control characters become '_',
// and a name of dots alone becomes "_". The query and the fragment are no
// part of it.
// Whether the character at `at` of a segment's decoded bytes is one a local
// file name cannot keep: a separator, a control character, or a C1 control
// character (C2 80 to C2 9F in UTF-8). Its size in bytes (1, or 2 for a C1
// one) when it is, else 0.
size_t web_UnkeptCharacter(std::string_view bytes, size_t at);
std::string web_LocalName(std::string_view segment);
