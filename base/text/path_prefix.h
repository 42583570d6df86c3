// Comparing product paths: "/"-separated lists of product names, as the
// product labels of the base file name them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The components of a "/"-separated path (runs of "/" separate them; a
// backslash takes the next character literally).
std::vector<std::string> path_Components(std::string_view path);

// Counts the leading components of `path` equal (ignoring case) to those
// of `list`. contained = 1 when every component of the list matched; equal
// = 1 when both ended together. Answers 1 when at least one component
// matched, else 0.
int path_PrefixMatch(std::string_view path, std::string_view list, int& contained, int& equal);
