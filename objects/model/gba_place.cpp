#include "objects/model/gba_place.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"

int kv_FindGBAVersion(std::string_view product, std::string_view document, std::string& version,
                      const std::function<void(const std::string& file)>& before_read) {
  version.clear();
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.FindProduct(product, false) != 0) return -1;
  std::string file;
  // The product's file is opened by the first NextVersion.
  if (before_read && cil_ProductCilFile(cursor.ProductEntry().Field1(), cursor.ProductLocation(), file) == 0)
    before_read(file);
  std::string released;
  std::string main_work;
  std::string other_work;
  bool done = false;
  while (!done && cursor.NextVersion() == 0) {
    const CilRecord& record = cursor.Version();
    const std::string_view name = record.Field3().empty() ? record.Field1() : record.Field3();
    const bool work = record.IsWorkVersion();
    const bool main_line = cil_SameName(record.Field1(), "w") != 0;
    // A work version's entries lie in its own file, opened by the first
    // NextEntry.
    if (work && before_read &&
        cil_SubDirFile(cursor.ProductEntry().Field1(), cursor.ProductLocation(), record.Field1(), file) == 0)
      before_read(file);
    while (!done && cursor.NextEntry() == 0) {
      const CilRecord& entry = cursor.Entry();
      if (!entry.IsDocVersion() || !cil_SameName(entry.Field1(), document)) continue;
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
