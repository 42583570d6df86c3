#include "objects/model/gba_place.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"

namespace {

// The line is a document version record of the document: its name (what
// lies between the '$' and the first ';') is the document's in any case.
// Compared on the line itself, since all but a few records of a product
// name other documents and need not be taken apart.
bool IsDocumentLine(std::string_view line, std::string_view document) {
  if (line.empty() || line[0] != '$') return false;
  std::string_view name = line.substr(1);
  name = name.substr(0, name.find(';'));
  return name.size() == document.size() && cil_SameName(name, document) != 0;
}

}  // namespace

int kv_FindGBAVersion(std::string_view product, std::string_view document, std::string& version,
                      const std::function<void(const std::string& file)>& before_read) {
  version.clear();
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.FindProduct(product, false) != 0) return -1;
  std::string file;
  // The product's file is opened by the first NextVersion.
  if (before_read && cil_ProductCilFile(cursor.ProductEntry().ProductName(), cursor.ProductLocation(), file) == 0)
    before_read(file);
  std::string released;
  std::string main_work;
  std::string other_work;
  bool done = false;
  while (!done && cursor.NextVersion() == 0) {
    const CilRecord& record = cursor.Version();
    const std::string_view name = record.VersionName();
    const bool work = record.IsWorkVersion();
    const bool main_line = cil_SameName(record.VersionLine(), "w") != 0;
    // A work version's entries lie in its own file, opened by the first
    // NextEntry.
    if (work && before_read &&
        cil_SubDirFile(cursor.ProductEntry().ProductName(), cursor.ProductLocation(), record.VersionLine(), file) == 0)
      before_read(file);
    while (!done && cursor.NextEntryLine() == 0) {
      if (!IsDocumentLine(cursor.Line(), document)) continue;
      if (work) {
        (main_line ? main_work : other_work) = name;
      } else {
        released = name;
        done = main_line;
      }
    }
  }
  version = !released.empty() ? released : !main_work.empty() ? main_work : other_work;
  return 0;
}
