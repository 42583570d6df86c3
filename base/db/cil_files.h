// Where the files of the product database lie, and the header line that
// every one of them starts with.
//
// The base file (the product list) is the file named by CILBASE, else
// "cilbase.cil" in the home directory. Each product keeps its versions in
// <location>/r<name>/cil.cil; a work version keeps its records in
// <location>/<work name><name>/cil.cil. Names taken from records come from
// files that other sites write, so every name that becomes a path component
// is checked first: a name that would leave its directory gives no path.
#pragma once

#include <string>
#include <string_view>

// "!Kivrasto=3,group".
std::string cil_FormatHeader();
// 1 when the line starts with "!Kivrasto=" and a format number 1 to 3.
int cil_CheckHeader(std::string_view line);
