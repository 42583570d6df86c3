// The magic table: describes a file by the bytes at its start, in the way of
// the magic(5) files of the Unix file command.
//
// A magic file holds lines "offset type value description" (type "string",
// "long" or "short"); lines shorter than 3 characters and lines starting
// with '#' or '>' are comments. Entries are kept in file order and the first
// that matches a file's bytes gives its description. The process-wide table
// is filled at most once, from the project, company and root directories;
// `ftype_ResetForTests` empties it again.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct MagicEntry {
  long offset = 0;
  std::string value;  // the bytes to compare
  std::string description;
};

struct MagicTable {
  std::vector<MagicEntry> entries;
  bool loaded = false;
};

// Appends the entries of one magic file; 1, or 0 when the file cannot be
// opened or has a format error (entries read before it stay).
int ftype_ReadMagicFile(MagicTable& table, std::string_view path);
// Once per table: "magic" in the directories of ORVA_PROJ and ORVA_COMPANY
// and in "binder" under the root variable's directory, each when set.
void ftype_LoadMagic(MagicTable& table, std::string_view root_variable);
// The description of a file: "directory", "character special file", "empty
// file", the first matching entry's, else "shell script" for an executable
// and "ascii text" for any other file; "" when the file cannot be read.
std::string ftype_MagicDescribe(const MagicTable& table, std::string_view path);

// The bytes of a "string" value with its backslash escapes resolved.
std::string ftype_DecodeMagicString(std::string_view value);

MagicTable& ftype_GlobalMagic();
// Empties the process-wide tables, so that the next load reads them again.
void ftype_ResetForTests();
std::string ftype_DescribeGlobal(std::string_view path);
