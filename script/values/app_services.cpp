/*
 * Gives script programs their directory listings, full path names and small text helpers on top of
 * the base path and system functions. Names are expanded by path_FullName, whose error flag
 * decides whether a result is delivered. The directory browser chains these steps: it expands the
 * path, cuts out the directory part and lists the subdirectories below it.
 */
#include "script/values/app_services.h"

#include <algorithm>

#include "base/names/path_names.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/sys/files/temp_names.h"

int path_SubdirName(std::string_view directory, std::string_view name, std::string& out) {
  // Cleared before the inputs are read, so out must not be the string that directory or name
  // points into. It stays empty on both error returns.
  out.clear();
  int error = 0;
  std::string base = path_FullName(directory, "", error);
  if (error != 0) return -1;
  std::string subdir(name);
  // The closing slash makes the name a directory part, so "sub" is expanded as "sub/" and not as a
  // file name.
  if (subdir.empty() || (subdir.back() != '/' && subdir.back() != '\\')) subdir += '/';
  std::string full = path_FullName(subdir, base, error);
  if (error != 0) return -1;
  // A directory has no extension: the full name's closing "." goes.
  if (!full.empty() && full.back() == '.') full.pop_back();
  out = std::move(full);
  return 0;
}

int path_FullNameStatus(std::string_view name, std::string_view default_name, std::string& out) {
  int error = 0;
  // out is assigned even when the error flag is set, so callers must look at the status first.
  out = path_FullName(name, default_name, error);
  return error;
}

void StrList_AddUnique(std::vector<std::string>& list, std::string_view text) {
  if (std::find(list.begin(), list.end(), text) == list.end()) list.emplace_back(text);
}

void dir_ListSubdirs(std::string_view directory, std::vector<std::string>& out) {
  out.clear();
  if (directory.empty()) return;
  std::vector<std::string> names;
  std::string dir(directory);
  if (dir.back() != '/') dir += '/';
  if (sys_ReadDir(dir, names) != 0) return;
  for (const std::string& name : names) {
    int error = 0;
    // An entry whose test fails is left out like a plain file; the listing goes on.
    if (rafcc_IsDir(dir + name, error) == 1) out.push_back(name);
  }
  // Names of one directory are distinct already; sorting is what the user
  // sees.
  std::sort(out.begin(), out.end());
}

int path_IsRootDir(std::string_view text) { return text.empty() || text == "/" || text == "\\" ? 1 : 0; }

void dirbrowser_List(std::string_view path, std::vector<std::string>& out) {
  out.clear();
  if (path.empty()) return;
  int error = 0;
  std::string full = path_FullName(path, "", error);
  if (error != 0 || full.empty()) return;
  std::string directory = path_SelectParts(full, PATH_DIRECTORY);
  if (path_IsRootDir(directory) == 0) out.push_back("[..]");
  out.push_back("[.]");
  // A list of its own is needed because dir_ListSubdirs clears its output, which would drop the
  // bracketed entries.
  std::vector<std::string> subdirs;
  dir_ListSubdirs(directory, subdirs);
  out.insert(out.end(), subdirs.begin(), subdirs.end());
}

std::string HomeDirText() { return "~/"; }

void str_ToCharList(std::string_view text, std::vector<std::string>& out) {
  out.clear();
  out.reserve(text.size());
  // Splits by byte, so a character encoded in several bytes becomes several elements.
  for (char c : text) out.emplace_back(1, c);
}

std::string TempFileSpec(std::string_view directory, std::string_view base, std::string_view extension) {
  return rafcc_TempName(directory, base, extension);
}
