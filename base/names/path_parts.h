// Splitting path texts into their parts and joining them again.
//
// A path name reads as six consecutive parts, each starting where the
// previous one ends: leading blanks, node (always empty), drive ("X:" or a
// UNC "//host/share"), directory (through the last separator), name (up to
// the last '.'), extension (from that '.'). '\' and '/' are both separators.
// These functions are pure text work: they never touch the file system and
// keep the separators they are given.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Start and length of each of the six parts within the name.
struct PathParts {
  size_t blanks_len = 0;
  size_t node_start = 0, node_len = 0;
  size_t drive_start = 0, drive_len = 0;
  size_t dir_start = 0, dir_len = 0;
  size_t name_start = 0, name_len = 0;
  size_t ext_start = 0, ext_len = 0;
};

inline bool path_IsSeparator(char c) { return c == '\\' || c == '/'; }

PathParts path_Split(std::string_view name);

std::string path_Node(std::string_view name);
std::string path_Drive(std::string_view name);
std::string path_Directory(std::string_view name);
std::string path_Name(std::string_view name);
std::string path_Extension(std::string_view name);
std::string path_NameAndExtension(std::string_view name);

// 1 when the directory text starts with a separator.
int path_IsAbsoluteDir(std::string_view directory);

// Names are never limited to 8.3 here, so both are plain copies; they stay
// for the callers that ask for short names.
std::string path_Cut83(std::string_view name);
std::string path_CutDirectories83(std::string_view directory);

// "dir/name/" ("dir" + "name/" when dir already ends with a separator).
std::string path_JoinDir(std::string_view directory, std::string_view name);
// "dir/name" ("dir" + "name" when dir already ends with a separator).
std::string path_Join(std::string_view directory, std::string_view name);

// In place: every '/' becomes '\' (for texts written in the DOS syntax).
std::string& path_ToBackslashes(std::string& path);
// In place: every '\' becomes '/', the form this system produces.
std::string& path_ToSlashes(std::string& path);
