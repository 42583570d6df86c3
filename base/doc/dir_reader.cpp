/*
 * Lists directories from name lists that sys_ReadDir fills in one call, so a walk steps through a
 * snapshot. DirectoryReader hands the names out singly, and WildFileLister pulls from it and drops
 * those that miss its pattern. dir_Find works without a reader: it keeps its own snapshots and
 * positions between calls, keyed by directory.
 */
#include "base/doc/dir_reader.h"

#include <algorithm>
#include <list>

#include "base/names/path_names.h"
#include "base/sys/file_tests.h"
#include "base/sys/sys_path.h"
#include "base/text/cstr.h"

namespace {

// The directory part of a pattern, ending in a separator; a pattern without
// one lists the current directory.
std::string DirectoryOf(std::string_view pattern) {
  std::string directory = path_SelectParts(pattern, PATH_DRIVE | PATH_DIRECTORY);
  if (directory.empty()) directory = sys_CurrentDir();
  if (directory.empty() || !sys_IsSeparator(directory.back())) directory += '/';
  return directory;
}

// Joins the two strings as they are, so the directory must end in a separator, as DirectoryOf
// guarantees. A failed test counts as "not a directory".
bool IsDirectory(const std::string& directory, const std::string& name) {
  int error = 0;
  return rafcc_IsDir(directory + name, error) == 1;
}

struct Search {
  std::string directory;
  std::vector<std::string> names;
  size_t next = 0;
};

std::list<Search>& Searches() {
  static std::list<Search> searches;
  return searches;
}

std::list<Search>::iterator FindSearch(const std::string& directory) {
  auto& searches = Searches();
  return std::find_if(searches.begin(), searches.end(), [&](const Search& s) { return s.directory == directory; });
}

}  // namespace

int dir_MatchFilePattern(std::string_view name, std::string_view pattern) {
  // "*.*" is every file, also one without an extension, as the callers
  // written for the system's other platform expect.
  if (pattern == "*.*") return 1;
  return cstr_WildMatch(name, pattern);
}

int DirectoryReader::Open(std::string_view pattern, bool mark) {
  if (state_ != 0) return state_;
  directory_ = DirectoryOf(pattern);
  mark_ = mark;
  open_ = true;
  started_ = false;
  names_.clear();
  next_ = 0;
  return 0;
}

// The directory is read on the first call, not in Open, so a directory that cannot be read shows
// up here as -1.
int DirectoryReader::ReadNext(std::string& out) {
  out.clear();
  if (state_ != 0) return state_;
  if (!open_) return state_ = -1;
  if (!started_) {
    started_ = true;
    if (sys_ReadDir(directory_, names_) != 0) return state_ = -1;
  }
  if (next_ >= names_.size()) return state_ = -2;
  out = names_[next_++];
  if (mark_ && IsDirectory(directory_, out)) out += '/';
  return 0;
}

int DirectoryReader::Close() {
  int result = state_ == -2 ? 0 : state_;
  open_ = false;
  names_.clear();
  names_.shrink_to_fit();
  return result;
}

WildFileLister::WildFileLister(std::string_view pattern, std::string_view directory_pattern, bool mark)
    : pattern_(pattern) {
  has_reader_ = reader_.Open(directory_pattern, mark) == 0;
}

// Directories must match the pattern too, unlike in dir_Find. They are recognised by the trailing
// separator, which the reader adds only with the mark flag.
int WildFileLister::Next(std::string& name, bool& is_directory) {
  is_directory = false;
  if (!has_reader_) return -1;
  for (;;) {
    int result = reader_.ReadNext(name);
    if (result != 0) return result;
    bool directory = !name.empty() && sys_IsSeparator(name.back());
    std::string bare = directory ? name.substr(0, name.size() - 1) : name;
    if (!dir_MatchFilePattern(bare, pattern_)) continue;
    name = std::move(bare);
    is_directory = directory;
    return 0;
  }
}

int dir_Find(std::string_view pattern, std::string& out, int mode, bool mark) {
  out.clear();
  std::string trimmed = rafcc_TrimmedName(pattern);
  std::string directory = DirectoryOf(trimmed);
  std::string file_pattern = path_SelectParts(trimmed, PATH_NAME | PATH_EXTENSION);
  auto& searches = Searches();
  auto search = FindSearch(directory);
  if (mode == 2) {
    if (search != searches.end()) searches.erase(search);
    return 0;
  }
  if (mode == 0) {
    if (search != searches.end()) searches.erase(search);
    Search fresh;
    fresh.directory = directory;
    // Read before the search is stored, so a failure leaves no entry behind and a following mode 1
    // answers -1.
    if (sys_ReadDir(directory, fresh.names) != 0) return -1;
    searches.push_front(std::move(fresh));
    search = searches.begin();
  } else if (search == searches.end()) {
    return -1;
  }
  while (search->next < search->names.size()) {
    // The position moves on before the tests, so the next call resumes after this name whether it
    // was returned or skipped.
    const std::string& name = search->names[search->next++];
    if (IsDirectory(directory, name)) {
      out = mark ? name + '/' : name;
      return 0;
    }
    if (dir_MatchFilePattern(name, file_pattern)) {
      out = name;
      return 0;
    }
  }
  // The end is 0 with `out` still empty; as the search is gone, one more mode 1 call gives -1.
  searches.erase(search);
  return 0;
}

void dir_FindResetForTests() { Searches().clear(); }
