// The numbers a model gives out: the next version number of a document on a
// branch path, and the lowest free file number of a stem.
#include <algorithm>

#include "engine/cil/cil_model.h"
#include "engine/cil/cil_model_lines.h"

using namespace cil_lines;

int CilModel::NextDocumentNumber(std::string_view name, std::string_view branch) const {
  int highest = 0;
  CilRecord record;
  for (const Version& version : versions_) {
    if (const EntryIndex* index = version.index.ForLookUp(version.entries)) {
      if (const std::optional<int> number = index->HighestNumber(version.entries, name, branch)) {
        highest = std::max(highest, *number);
        continue;
      }
    }
    for (std::string_view line : version.entries) {
      if (!IsDocumentLineOf(line, name)) continue;
      record.Parse(line);
      if (cil_SameName(record.DocName(), name) && cil_SameName(record.DocBranch(), branch)) {
        highest = std::max(highest, ToInt(record.DocNumber()));
      }
    }
  }
  return highest + 1;
}

namespace {

// The stem an entry is numbered under; the kinds an entry line holds give it
// without splitting the whole line.
std::string_view NumberingStem(std::string_view line, CilRecord& record) {
  if (!line.empty() && (line[0] == '$' || line[0] == '%' || line[0] == '`')) return EntryStemOf(line);
  record.Parse(line);
  return RecordStem(record);
}

void MarkUsed(std::vector<bool>& used, int number) {
  if (number <= 0) return;
  // Numbers beyond the count of entries cannot be the lowest free one.
  if (static_cast<size_t>(number) > used.size()) {
    if (static_cast<size_t>(number) > 1000000) return;
    used.resize(static_cast<size_t>(number), false);
  }
  used[static_cast<size_t>(number) - 1] = true;
}

int LowestFree(const std::vector<bool>& used) {
  for (size_t i = 0; i < used.size(); ++i) {
    if (!used[i]) return static_cast<int>(i + 1);
  }
  return static_cast<int>(used.size() + 1);
}

std::string FoldedStem(std::string_view name) {
  std::string_view stem, ext;
  SplitExtension(name, stem, ext);
  return Folded(stem);
}

}  // namespace

int CilModel::AllocateFileNumber(std::string_view name) const {
  std::string_view stem, ext;
  SplitExtension(name, stem, ext);
  std::vector<bool> used;
  CilRecord record;
  for (const Version& version : versions_) {
    for (std::string_view line : version.entries) {
      if (!SameName(NumberingStem(line, record), stem)) continue;
      record.Parse(line);
      MarkUsed(used, ToInt(record.DocFileNumber()));
    }
  }
  return LowestFree(used);
}

FileNumbers::FileNumbers(const CilModel& model) {
  CilRecord record;
  for (const CilModel::Version& version : model.Versions()) {
    for (std::string_view line : version.entries) {
      std::string key(NumberingStem(line, record));
      cstr_ToLower(key);
      record.Parse(line);
      const int number = ToInt(record.DocFileNumber());
      if (number > 0) MarkUsed(used_[key], number);
    }
  }
}

int FileNumbers::Allocate(std::string_view name) {
  std::vector<bool>& used = used_[FoldedStem(name)];
  const int number = LowestFree(used);
  MarkUsed(used, number);
  return number;
}
