// The site-matrix reader on any text: it always gives a matrix, the line
// reader and the in-memory reader agree, and comparing the matrix with
// itself and with an empty one ends with entries of known statuses, one
// per folder name.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text/cstr.h"
#include "fuzz/doc_memory_reader.h"
#include "objects/model/site_matrix.h"

namespace {

void CheckEntries(const NameMap<MatrixDiffEntry>& entries) {
  const auto& records = entries.Records();
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (records[i].status < kMatrixNew || records[i].status > kMatrixChanged) std::abort();
    for (std::size_t j = i + 1; j < records.size(); ++j) {
      if (cstr_CompareNoCase(records[i].name, records[j].name) == 0) std::abort();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return 0;
  std::string text(reinterpret_cast<const char*>(data), size);
  MemoryReader reader(text);
  auto matrix = MatrixReader::Read(reader);
  auto again = MatrixReader::ReadText(text);
  if (matrix == nullptr || again == nullptr) std::abort();
  if (matrix->Records().size() != again->Records().size()) std::abort();
  for (const MatrixFolder& folder : matrix->Records()) {
    if (folder.IsMaster() > 1 || folder.IsSlave() > 1 || folder.HasAccess() > 1 || folder.IsPending() > 1) std::abort();
    for (const MatrixVersion& version : folder.versions) {
      if (version.name.find('|') != std::string::npos) std::abort();
    }
  }
  SiteMatrix empty;
  for (const SiteMatrix* other : {static_cast<const SiteMatrix*>(&empty), static_cast<const SiteMatrix*>(again.get())}) {
    NameMap<MatrixDiffEntry> entries;
    if (SiteMatrixDiff::Compare(matrix.get(), other, entries) != 0) std::abort();
    CheckEntries(entries);
    NameMap<MatrixDiffEntry> reverse;
    if (SiteMatrixDiff::Compare(other, matrix.get(), reverse) != 0) std::abort();
    CheckEntries(reverse);
  }
  NameMap<MatrixDiffEntry> none;
  if (SiteMatrixDiff::Compare(nullptr, matrix.get(), none) != -1 || !none.Empty()) std::abort();
  return 0;
}
