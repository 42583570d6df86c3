/*
 * Walks from products to the products their versions name, depth first, with a visitor deciding at
 * each entry what is taken and when to stop. Entries taken become item strings, "name,directory,"
 * or "name;version;,directory,", and the next level splits these again to open its cursor. A level
 * reads its product to the end before going deeper, so its cursor is gone by then. A branch ends
 * when a search answers with no items, be it that nothing was taken, the product did not open or
 * the visitor stopped.
 */
#include "base/db/cil_search.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/text/message.h"

// The default answer sets no flag: nothing is taken and the walk goes on.
int CilVisitor::Visit(std::string_view, std::string_view, const std::vector<std::string>&, const CilCursor&) {
  return 0;
}

void CilVisitor::Notify(std::string_view text) {
  // The first non-zero answer of the receiver is kept, and no text is sent after it.
  if (receiver_ != nullptr && stop_ == 0) stop_ = receiver_->Receive(text);
}

// Counts items from 1. In "a,b," item 2 is "b" and item 3 is empty, just like item 4, which does
// not exist.
std::string cil_ListItem(std::string_view list, int n, char separator) {
  std::size_t start = 0;
  for (int i = 1; i < n; ++i) {
    std::size_t at = list.find(separator, start);
    if (at == std::string_view::npos) return {};
    start = at + 1;
  }
  if (start > list.size()) return {};
  std::size_t end = list.find(separator, start);
  return std::string(list.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

std::string cil_ProductItem(std::string_view name, std::string_view directory) {
  std::string item(name);
  item.append(",").append(directory).append(",");
  return item;
}

// "P", "2" and "d" give "P;2;,d,": split at ',' the first item is "P;2;", which split at ';' gives
// the name and the version.
std::string cil_VersionItem(std::string_view name, std::string_view version, std::string_view directory) {
  std::string item(name);
  item.append(";").append(version).append(";,").append(directory).append(",");
  return item;
}

// The text must not be a view of one of the outputs, since it is read again after the first is
// written.
void cil_SplitTriple(std::string_view text, std::string& first, std::string& second, std::string& third) {
  first = cil_ListItem(text, 1, ';');
  second = cil_ListItem(text, 2, ';');
  third = cil_ListItem(text, 3, ';');
}

std::string CilSearch::RecordPath(const CilCursor& cursor) { return cil_ConvertPath(cursor.Entry().ProductLocation()); }

std::vector<std::string> CilSearch::SearchProduct(std::string_view item, CilVisitor& visitor) {
  std::vector<std::string> result;
  std::string name = cil_ListItem(item, 1);
  std::string directory = cil_ListItem(item, 2);
  CilCursor cursor;
  if (cursor.OpenProduct(name, directory) != 0) return result;
  if (verbose_) msg_ReportF(MSG_INFO, "Search %s...", name);
  while (cursor.NextNamedVersion() == 0) {
    std::string version(cursor.Version().VersionName());
    bool next_version = false;
    while (!next_version && cursor.NextEntry() == 0) {
      const CilRecord& entry = cursor.Entry();
      if (!entry.IsEntry()) continue;
      int flags = visitor.Visit(name, version, path_stack_, cursor);
      if (visitor.Stopped()) {
        // Entries already taken are dropped too, so that the caller does not descend into them.
        result.clear();
        return result;
      }
      // Tested before the stop flag, so an entry answered with both is still taken.
      if (flags & CIL_TAKE) result.push_back(cil_ProductItem(entry.ProductName(), RecordPath(cursor)));
      if (flags & CIL_STOP) return result;
      if (flags & CIL_NEXT_VERSION) next_version = true;
    }
  }
  return result;
}

void CilSearch::SearchEach(const std::vector<std::string>& items, CilVisitor& visitor) {
  for (const std::string& item : items) {
    std::vector<std::string> answer = SearchProduct(item, visitor);
    if (answer.empty()) continue;
    // While deeper levels run, the stack holds the names of the products above them, outermost
    // first; the product being read is not on it but goes to Visit as its name.
    path_stack_.push_back(cil_ListItem(item, 1));
    SearchEach(answer, visitor);
    path_stack_.pop_back();
  }
}

std::vector<std::string> CilSearch::SearchVersion(std::string_view item, CilVisitor& visitor) {
  std::vector<std::string> result;
  std::string head = cil_ListItem(item, 1);
  std::string directory = cil_ListItem(item, 2);
  std::string name = cil_ListItem(head, 1, ';');
  std::string version = cil_ListItem(head, 2, ';');
  CilCursor cursor;
  if (cursor.OpenProduct(name, directory) != 0) return result;
  if (verbose_) msg_ReportF(MSG_INFO, "Search %s;%s...", name, version);
  while (cursor.NextNamedVersion() == 0) {
    // An alias matches as well, and Visit then gets the version as the item wrote it, not the
    // record's own name.
    if (!cursor.Version().MatchesVersion(version)) continue;
    while (cursor.NextEntry() == 0) {
      const CilRecord& entry = cursor.Entry();
      if (!entry.IsEntry()) continue;
      int flags = visitor.Visit(name, version, path_stack_, cursor);
      if (visitor.Stopped()) {
        result.clear();
        return result;
      }
      if (flags & CIL_TAKE) {
        result.push_back(cil_VersionItem(entry.EntryName(), cursor.EntryVersion(), RecordPath(cursor)));
      }
      // Only one version is read here, so both flags end the search; what was taken so far is
      // kept.
      if (flags & (CIL_NEXT_VERSION | CIL_STOP)) return result;
    }
    break;
  }
  return result;
}

void CilSearch::SearchEachVersion(const std::vector<std::string>& items, CilVisitor& visitor) {
  for (const std::string& item : items) {
    std::vector<std::string> answer = SearchVersion(item, visitor);
    if (answer.empty()) continue;
    path_stack_.push_back(cil_ListItem(cil_ListItem(item, 1), 1, ';'));
    SearchEachVersion(answer, visitor);
    path_stack_.pop_back();
  }
}

void CilSearch::SearchAll(CilVisitor& visitor) {
  std::vector<std::string> items;
  {
    CilCursor cursor;
    cursor.SetFollowPaths(0);
    while (cursor.NextBaseRecord() == 0) {
      const CilRecord& entry = cursor.Entry();
      if (!entry.IsEntry()) continue;
      int flags = visitor.Visit("", "", path_stack_, cursor);
      if (visitor.Stopped()) return;
      // Each entry visited is searched, whether or not the visitor set CIL_TAKE, and so is the one
      // that ends the loop.
      items.push_back(cil_ProductItem(entry.EntryName(), RecordPath(cursor)));
      if (flags & (CIL_NEXT_VERSION | CIL_STOP)) break;
    }
  }
  SearchEach(items, visitor);
}

void CilSearch::SearchAllVersions(CilVisitor& visitor) {
  std::vector<std::string> items;
  {
    CilCursor cursor;
    while (cursor.NextBaseRecord() == 0) {
      const CilRecord& entry = cursor.Entry();
      if (!entry.IsEntry()) continue;
      int flags = visitor.Visit("", "", path_stack_, cursor);
      if (visitor.Stopped()) return;
      if (flags & CIL_TAKE) {
        items.push_back(cil_VersionItem(entry.EntryName(), cursor.EntryVersion(), RecordPath(cursor)));
      }
      if (flags & (CIL_NEXT_VERSION | CIL_STOP)) break;
    }
  }
  SearchEachVersion(items, visitor);
}

void CilSearch::SearchTree(std::string_view item, CilVisitor& visitor) {
  // The root's name never goes on the stack: if A uses B and B uses C, the visits to C's entries
  // see only B there.
  std::vector<std::string> answer = SearchProduct(item, visitor);
  SearchEach(answer, visitor);
}
