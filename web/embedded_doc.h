// Whole files carried inside XML as "embeddeddoc" text lines.
//
// The first line starts with the attachment alphabet's character for the
// tail count (file size mod 3: how many bytes of the last group are real,
// 0 when it is whole); then every three bytes give four characters of six
// bits each, high bits first. A last incomplete group is filled with zero
// bits. Groups are never split across lines, and a line is ended as soon as
// it holds 124 characters or more, so no line is longer than 127. An empty
// line ends the data.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "base/names/stream_node.h"

inline constexpr size_t kEmbeddedLineBreak = 124;

// Writes the lines of the file (without the ending empty line). 0, -1 when
// the file cannot be opened or read, or the writer's failure.
int xml_EncodeFile(std::string_view path, OutStream& writer);

// Reads embedded-document lines from next_line (0 with a line, -2 at the
// end, -1 on error) into a new temporary file with the base "portal",
// created exclusively with mode 0600 and handed to the installed file
// collector once complete. 0 with its name. A data line that is not made of
// whole four-character groups, or a tail count above 2, answers -1; a source
// that fails or ends before the empty line answers its result. On failure
// the partial file is removed and the name is empty.
int xml_DecodeFile(const std::function<int(std::string&)>& next_line, std::string& name);
