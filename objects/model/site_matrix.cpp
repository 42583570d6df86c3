/*
 * Turns a site matrix text into folder records and lists how two such matrices differ. Lines from
 * a READER, a string or an opened document all go through one MatrixBuilder, a state machine whose
 * current block decides how a line is read and which fills the folder opened last. Compare then
 * makes three passes over the folders (only in the second, only in the first, in both) and writes
 * its findings to a map the caller owns.
 */
#include "objects/model/site_matrix.h"

#include "base/doc/doc_handle.h"
#include "base/names/stream_node.h"
#include "base/names/uncdoc_nodes.h"
#include "base/text/cstr.h"
#include "base/text/strlist.h"

// A linear search, so of several records with equal names the first added is found. The pointer
// leads into the vector and is good only until the next Add, which may move the records.
template <class Record>
Record* NameMap<Record>::Find(std::string_view name) {
  for (Record& record : records_) {
    if (cstr_CompareNoCase(record.name, name) == 0) return &record;
  }
  return nullptr;
}

template <class Record>
const Record* NameMap<Record>::Find(std::string_view name) const {
  return const_cast<NameMap*>(this)->Find(name);
}

// The bodies of Find stand here and not in the header, so a record type used elsewhere needs its
// instantiation here or the link fails.
template class NameMap<MatrixFolder>;
template class NameMap<MatrixDiffEntry>;

int MatrixFolder::HoldsVersion(std::string_view version) const {
  for (const MatrixVersion& held : versions) {
    if (cstr_CompareNoCase(held.name, version) == 0) return 1;
  }
  return 0;
}

namespace {

// Reads the lines one at a time; the block states of the file.
class MatrixBuilder {
 public:
  void Line(std::string_view line) {
    if (block_ == 0) {
      if (line.starts_with("F<")) {
        // folder_ points into the matrix's vector. That holds because a folder is added only at
        // the top level, when the block of the one before is closed, and the pointer is set anew
        // each time.
        folder_ = &matrix_->Add(MatrixFolder{std::string(line.substr(2)), {}, {}, {}});
        block_ = 'F';
      }
      return;
    }
    if (block_ == 'F') {
      if (line.starts_with(">")) {
        block_ = 0;
      } else if (line.starts_with("A<")) {
        block_ = 'A';
        // Starting from zeros keeps the flags of an earlier A block out of this one. Storing them
        // at once gives the folder a record even if the block is empty.
        access_ = MatrixAccess{};
        folder_->access_record = access_;
      } else if (line.starts_with("V<") || line.starts_with("B<")) {
        block_ = line[0];
      }
      return;
    }
    if (line.starts_with(">")) {
      block_ = 'F';
      return;
    }
    if (block_ == 'A') {
      AccessLine(line);
    } else if (block_ == 'V') {
      VersionLine(line);
    } else {
      BranchLine(line);
    }
  }
  std::unique_ptr<SiteMatrix> Take() { return std::move(matrix_); }

 private:
  void AccessLine(std::string_view line) {
    if (line.starts_with("M:1")) access_.master = 1;
    if (line.starts_with("R:1")) access_.slave = 1;
    if (line.starts_with("A:1")) access_.access = 1;
    if (line.starts_with("P:1")) access_.pending = 1;
    if (line.starts_with("B:1")) access_.b_flag = 1;
    // A later block of the folder replaces the record: the last one holds.
    folder_->access_record = access_;
  }
  void VersionLine(std::string_view line) {
    if (line.size() <= 6) return;
    SepList items;
    items.Set(line, '|');
    if (items.Count() < 5) return;
    // Items count from 1: "k|v1|a|b|c" gives kind 'k' and name "v1". An empty first item gives a
    // zero kind.
    const std::string kind = items.Get(1);
    folder_->versions.push_back(
        MatrixVersion{kind.empty() ? '\0' : kind[0], items.Get(2), items.Get(3), items.Get(4), items.Get(5)});
  }
  void BranchLine(std::string_view line) {
    if (!line.starts_with("B:")) return;
    SepList items;
    items.Set(line, '|');
    if (items.Count() < 3) return;
    folder_->branches.push_back(MatrixBranch{items.Get(2), items.Get(3) == "1" ? 1 : 0});
  }

  std::unique_ptr<SiteMatrix> matrix_ = std::make_unique<SiteMatrix>();
  MatrixFolder* folder_ = nullptr;
  MatrixAccess access_;
  char block_ = 0;
};

}  // namespace

std::unique_ptr<SiteMatrix> MatrixReader::Read(READER& reader) {
  MatrixBuilder builder;
  std::string line;
  for (;;) {
    const int result = reader.ReadLine8(line);
    // -2 is the normal end of the lines; any other nonzero result discards what was built so far.
    if (result == -2) break;
    if (result != 0) return nullptr;
    builder.Line(line);
  }
  return builder.Take();
}

std::unique_ptr<SiteMatrix> MatrixReader::ReadText(std::string_view text) {
  MatrixBuilder builder;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    builder.Line(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return builder.Take();
}

std::unique_ptr<SiteMatrix> MatrixReader::ReadFile(std::string_view name) {
  std::unique_ptr<DocHandle> document = doc_Open(name);
  if (document == nullptr) return nullptr;
  std::unique_ptr<UncDocReader> reader = document->OpenRead(4);
  if (reader == nullptr || reader->Open() != 0) return nullptr;
  return Read(*reader);
}

namespace {

MatrixDiffEntry& EntryFor(NameMap<MatrixDiffEntry>& entries, const std::string& name, int status) {
  MatrixDiffEntry* entry = entries.Find(name);
  // An entry already in the map is reused: its status is overwritten, its other fields stay until
  // the caller sets them.
  if (entry == nullptr) entry = &entries.Add(MatrixDiffEntry{name, 0, 0, 0, status});
  entry->status = status;
  return *entry;
}

// 1 when the folder holds a version the other one lacks.
int HoldsOtherVersions(const MatrixFolder& folder, const MatrixFolder& other) {
  for (const MatrixVersion& version : folder.versions) {
    if (other.HoldsVersion(version.name) == 0) return 1;
  }
  return 0;
}

}  // namespace

int SiteMatrixDiff::Compare(const SiteMatrix* first, const SiteMatrix* second, NameMap<MatrixDiffEntry>& entries) {
  if (first == nullptr || second == nullptr) return -1;
  for (const MatrixFolder& f2 : second->Records()) {
    if (first->Find(f2.name) != nullptr || f2.IsMaster() == 0 || f2.HasAccess() == 0) continue;
    MatrixDiffEntry& entry = EntryFor(entries, f2.name, kMatrixNew);
    entry.access = 1;
    entry.pending = f2.IsPending();
  }
  for (const MatrixFolder& f1 : first->Records()) {
    if (second->Find(f1.name) != nullptr || f1.IsSlave() == 0) continue;
    EntryFor(entries, f1.name, kMatrixDeleted).access = 1;
  }
  for (const MatrixFolder& f2 : second->Records()) {
    const MatrixFolder* f1 = first->Find(f2.name);
    if (f1 == nullptr || (f1->IsMaster() == 0 && f2.IsMaster() == 0)) continue;
    const int newer = HoldsOtherVersions(f2, *f1);
    const int older = HoldsOtherVersions(*f1, f2);
    // Example: f1 holds versions 1 and 2, f2 holds 1 and 3, so newer and older are both 1. If f2
    // is master, either counts. If only f1 is master, older is ignored and newer counts just when
    // f1 has the B flag.
    const int version_diff =
        (newer != 0 && (f2.IsMaster() != 0 || (f1->IsMaster() != 0 && f1->HasBFlag() != 0))) ||
        (older != 0 && f2.IsMaster() != 0);
    const int pending = f2.IsMaster() != 0 && f2.IsPending() != 0 ? 1 : 0;
    if (version_diff == 0 && pending == 0) continue;
    MatrixDiffEntry& entry = EntryFor(entries, f2.name, kMatrixChanged);
    entry.access = f1->IsMaster() != 0 || (f2.IsMaster() != 0 && f2.HasAccess() != 0) ? 1 : 0;
    entry.pending = pending;
    entry.version_diff = version_diff;
  }
  return 0;
}
