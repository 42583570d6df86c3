// Directory walks: the reader that lists one directory, the wildcard lister
// on top of it, and the process-wide iterator dir_Find.
//
// Life of a DirectoryReader: Open (keeps the pattern's directory) ->
// ReadNext until -2 (end) or -1 (error); both states stay until Close,
// which ends the walk. "." and ".." never appear; with the mark flag a
// directory's name ends in '/'.
//
// dir_Find keeps one search per directory for the process: mode 0 starts it
// (again), mode 1 goes on, mode 2 ends it; a search ends by itself when its
// entries run out. Searches of different directories may be interleaved.
//
// A file pattern "*.*" means every file, with or without an extension.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// 1 when a file name matches a listing's file pattern.
int dir_MatchFilePattern(std::string_view name, std::string_view pattern);

class DirectoryReader {
 public:
  DirectoryReader() = default;
  ~DirectoryReader() { Close(); }
  DirectoryReader(const DirectoryReader&) = delete;
  DirectoryReader& operator=(const DirectoryReader&) = delete;

  // 0, or the sticky state of a reader already at its end or failed.
  int Open(std::string_view pattern, bool mark);
  // 0 with the next name; -2 at the end; -1 on an error (out empty).
  int ReadNext(std::string& out);
  // 0 after a normal end (or before it), else the sticky state.
  int Close();
  const std::string& directory() const { return directory_; }

 private:
  std::string directory_;
  int state_ = 0;
  bool mark_ = false;
  bool open_ = false;
  bool started_ = false;
  std::vector<std::string> names_;
  size_t next_ = 0;
};

// The names of a directory that match a pattern, directories marked.
class WildFileLister {
 public:
  WildFileLister(std::string_view pattern, std::string_view directory_pattern, bool mark);
  // 0 with a name (is_directory set for a directory, its mark removed);
  // -2 at the end; -1 on an error or when the directory could not be opened.
  int Next(std::string& name, bool& is_directory);

 private:
  std::string pattern_;
  DirectoryReader reader_;
  bool has_reader_ = false;
};

// Mode 0 first, 1 next, 2 end. 0 with the next name (every directory, files
// matching the pattern), 0 with "" when the search is over, -1 on an error.
int dir_Find(std::string_view pattern, std::string& out, int mode, bool mark);
// Ends every open search; for tests.
void dir_FindResetForTests();
