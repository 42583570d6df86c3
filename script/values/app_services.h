// Small services of the script programs: directory names for the directory
// browser, the home-directory text, the character list of a text and the
// temporary-file name of the built-ins.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// The full name of the subdirectory name of the directory ("..", "." and
// plain names alike); 0, or -1 when a step climbs above the root.
int path_SubdirName(std::string_view directory, std::string_view name, std::string& out);
// The error flag of path_FullName (0 or -1), the full name in out.
int path_FullNameStatus(std::string_view name, std::string_view default_name, std::string& out);
// Adds the text unless the list holds it already.
void StrList_AddUnique(std::vector<std::string>& list, std::string_view text);
// The names of the subdirectories of the directory, sorted; empty for an
// empty or unreadable directory.
void dir_ListSubdirs(std::string_view directory, std::vector<std::string>& out);
// 1 for the empty text and the root "/".
int path_IsRootDir(std::string_view text);
// The entries a directory browser shows for the path: "[..]" unless the
// path is the root, "[.]", then the subdirectories by plain name. There
// are no drive entries on this system.
void dirbrowser_List(std::string_view path, std::vector<std::string>& out);
// The home-directory notation that path expansion resolves: "~/".
std::string HomeDirText();
// One element per byte of the text, in order.
void str_ToCharList(std::string_view text, std::vector<std::string>& out);
// A new temporary file (created, mode 0600) and its name; "" on failure.
std::string TempFileSpec(std::string_view directory, std::string_view base, std::string_view extension);
