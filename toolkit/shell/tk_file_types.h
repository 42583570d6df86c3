// The look-ups that decide which program opens a file, which icons show it
// and what kind of file it is called: first the process-wide file-type
// table (base/names/file_type_table.h, loaded at start-up), then the file
// associations (tk_assoc.h), then what the extension says by itself.
//
// A file's row is the first whose pattern matches the file name, else the
// first whose key equals the magic table's description of the file. The
// answers are "" when nothing is found; nothing is reported.
#pragma once

#include <string>

struct FileTypeRecord;

// The row of the file, or null.
const FileTypeRecord* ftype_FindRow(const std::string& file_path, const std::string& file_name);
// The icon of the file's row, else that of the "default-doc" row.
void ftype_IconForFile(const std::string& file_path, const std::string& file_name, std::string& out);
void ftype_SelectedIconForFile(const std::string& file_path, const std::string& file_name, std::string& out);
// The command template to open the file: the row's, else the program the
// association of the extension names followed by " $FILE " ("$FILE " when
// the association names none), else for a program (".exe", ".bat", ".cmd",
// ".com") the file itself followed by " $FILE". A desktop's association
// keeps its whole command (ftype_DesktopTemplate): its options are part of
// how the program is to be started.
void ftype_OpenCommandForFile(const std::string& file_path, const std::string& file_name, std::string& out);
// The row's type name, else the association's content type, else
// "exeutable file" or "script file" by the extension.
void ftype_TypeNameForFile(const std::string& file_path, const std::string& file_name, std::string& out);

// The program of an association command: its first argument, quotes
// honoured and kept, so that a quoted path with blanks stays whole; ""
// when that argument is the "%1" of the file itself.
std::string ftype_AssociationProgram(const std::string& command);
// A desktop's command ("%1" for the file) as a template: every argument
// kept, "$FILE" for each "%1", or appended when the command has none.
std::string ftype_DesktopTemplate(const std::string& command);
