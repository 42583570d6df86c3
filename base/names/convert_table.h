// Convert (mount) tables: lines that pair a first file specification with a
// second one, so that a name starting with the first is rewritten to start
// with the second, its rest translated into the second's syntax.
//
// Life of a table: made empty with its root class (the native syntax), then
// filled line by line (`ParseLine`, or the three convert files through
// `LoadAll`); from then on it only converts names. The process-wide table of
// a program is built on first use from the convert files as they are then and
// is not reloaded; `convert_ResetForTests` forgets it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/names/path_syntax.h"
#include "base/text/wstring.h"

struct ConvertPair {
  std::unique_ptr<FileSpec> first;
  std::unique_ptr<FileSpec> second;
  int level = 0;  // 1 personal, 2 project, 3 company
};

class ConvertTable {
 public:
  // The root class is the syntax of this system's own paths (Unix here); a
  // second specification of another class is itself converted again.
  explicit ConvertTable(SpecKind root = SpecKind::Unix);

  // The convert file of a level: "mount.cfg" in the home directory,
  // "ORVA_PROJ:pcmount.cfg", "ORVA_COMPANY:pcmount.cfg"; empty when the
  // level's variable is not set.
  static std::string FileName(int level);

  // Loads levels 1, 2 and 3 in that order; a missing file is no error.
  void LoadAll();
  // 0 at the end of the level's file, -1 when it cannot be read.
  int LoadLevel(int level);
  // Adds the pair of one convert-file line: 0 when a pair was added, -1
  // otherwise (with a level-4 warning for a line that is not empty: it
  // quotes at most 200 characters of the line and names its number when
  // `number` is not 0).
  int ParseLine(std::string_view line, int level, int number = 0);

  // Converts the name in place and returns it. Direction 0 replaces first
  // specifications by second ones; direction 1 the reverse.
  std::string& Convert(std::string& name, int direction = 0) const;
  // The same on a 16-bit name, through its Latin-1 form.
  WString ConvertWString(const WString& name) const;

  const std::vector<ConvertPair>& Pairs() const { return pairs_; }
  // Removes the pair at `index` in table order; the others keep their order.
  void RemovePair(size_t index) {
    if (index < pairs_.size()) pairs_.erase(pairs_.begin() + static_cast<std::ptrdiff_t>(index));
  }
  void Clear() { pairs_.clear(); }

 private:
  std::string RewriteTail(std::string_view tail, const FileSpec& from, const FileSpec& to) const;

  std::unique_ptr<FileSpec> root_;
  std::vector<ConvertPair> pairs_;
};

// The process-wide table, loaded from the convert files on first use.
ConvertTable& convert_Global();
// Forgets the process-wide table, so that the next use loads it again.
void convert_ResetForTests();
