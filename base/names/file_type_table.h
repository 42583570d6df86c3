// The file-type table: one record of seven texts per file type, read by the
// graphical client's program launcher.
//
// A file-type file is read as a document with %IF and %DEFINE directives
// (over the condition variables os and arch); lines starting with '#' are
// comments; every other line is up to seven fields separated by ','. The
// process-wide table is filled at most once, from the project, company and
// root directories.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The record's texts: [0] its name (field 1, or field 2 when field 1 is
// empty), [1] field 2, [2] to [5] fields 4 to 7 as local paths resolved next
// to the file-type file, [6] field 3.
//
// What the program launcher reads of a line "key,type name,open command,
// icon,selected icon": the key is [0], a file-name pattern when field 1 was
// given (pattern set), else the description the magic table gives the file;
// the type name [1]; the open command [6], a template with $DOCID and $FILE;
// the icon [2] and the selected icon [3], icon files next to the table.
struct FileTypeRecord {
  std::array<std::string, 7> texts;
  bool pattern = false;
};

struct FileTypeTable {
  std::vector<FileTypeRecord> records;
  bool loaded = false;
};

// Appends the records of one file; a file that cannot be opened is skipped.
// 1.
int ftype_ReadFileTypeFile(FileTypeTable& table, std::string_view path);
// Once per table: "filetype" in the directories of ORVA_PROJ and
// ORVA_COMPANY and in "binder" under the root variable's directory.
void ftype_LoadFileTypes(FileTypeTable& table, std::string_view root_variable);
FileTypeTable& ftype_GlobalFileTypes();
// Loads the process-wide magic table, then the file-type table. 1.
int ftype_LoadTables(std::string_view root_variable);
