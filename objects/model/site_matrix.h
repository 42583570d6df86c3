// Site matrices: the text a local server writes on "create sitematrix",
// listing folder by folder the roles of the writing site and the versions
// it holds; MatrixReader reads one, SiteMatrixDiff compares two.
//
// Blocks begin with a letter and "<" and end at a line starting with ">".
// At the top only "F<name" counts (a folder block); inside a folder "A<"
// (access flags M:1 R:1 A:1 P:1 B:1), "V<" (version lines "k|name|...|"
// of five items or more) and "B<" (branch lines "B:|name|flag"); every
// other line is ignored.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class READER;

struct MatrixAccess {
  int master = 0;
  int slave = 0;
  int access = 0;
  int pending = 0;
  int b_flag = 0;
};

struct MatrixVersion {
  char kind = 0;
  std::string name;  // item 2, by which versions are matched
  std::string third;
  std::string fourth;
  std::string fifth;
};

struct MatrixBranch {
  std::string name;
  int flag = 0;
};

struct MatrixFolder {
  std::string name;
  std::optional<MatrixAccess> access_record;
  std::vector<MatrixVersion> versions;
  std::vector<MatrixBranch> branches;

  int IsMaster() const { return access_record ? access_record->master : 0; }
  int IsSlave() const { return access_record ? access_record->slave : 0; }
  int HasAccess() const { return access_record ? access_record->access : 0; }
  int IsPending() const { return access_record ? access_record->pending : 0; }
  int HasBFlag() const { return access_record ? access_record->b_flag : 0; }
  // 1 when a version of the name is held, ignoring case.
  int HoldsVersion(std::string_view version) const;
};

// Records in the order they were added, found by name ignoring case.
template <class Record>
class NameMap {
 public:
  Record* Find(std::string_view name);
  const Record* Find(std::string_view name) const;
  Record& Add(Record record) { return records_.emplace_back(std::move(record)); }
  const std::vector<Record>& Records() const { return records_; }
  bool Empty() const { return records_.empty(); }

 private:
  std::vector<Record> records_;
};

using SiteMatrix = NameMap<MatrixFolder>;

class MatrixReader {
 public:
  // The matrix the reader gives, or none when it reports an error.
  static std::unique_ptr<SiteMatrix> Read(READER& reader);
  // The same for lines already in memory (a missing final line end allowed).
  static std::unique_ptr<SiteMatrix> ReadText(std::string_view text);
  // Opens the file as a document and reads it; none when it cannot be
  // opened or read.
  static std::unique_ptr<SiteMatrix> ReadFile(std::string_view name);
};

enum MatrixDiffStatus { kMatrixNew = 1, kMatrixDeleted = 2, kMatrixChanged = 3 };

struct MatrixDiffEntry {
  std::string name;
  int access = 0;
  int pending = 0;
  int version_diff = 0;
  int status = 0;
};

class SiteMatrixDiff {
 public:
  // -1 when either matrix is missing, else 0 with the entries filled.
  static int Compare(const SiteMatrix* first, const SiteMatrix* second, NameMap<MatrixDiffEntry>& entries);
};

// Installs ReadSiteMatrix, DiffSiteMatrix and ReadMetadata as general
// built-ins.
void InstallSiteMatrixBuiltins();
