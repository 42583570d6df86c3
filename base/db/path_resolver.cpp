/*
 * Turns the base file's entries and product paths into one ordered list of pending lines for the
 * cursor. Run walks each path down from its base entry, Collect then gathers what lies below the
 * product reached, and both read version lists through ReadVersionEntries. Every line passes
 * through AddPending, whose set of folded names lives as long as the resolver, so the order of
 * calls decides which record of a name survives.
 */
#include "base/db/path_resolver.h"

#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "base/db/cil_location.h"

#include <unordered_map>

namespace {

// Empty components are dropped, so "/grp/loop" gives "grp" and "loop", and "/" gives none.
std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    if (slash > start) components.emplace_back(path.substr(start, slash - start));
    start = slash + 1;
  }
  return components;
}

}  // namespace

// Appends the entries of the first matching version only. True may come with nothing appended;
// false means no matching version was reached.
bool PathResolver::ReadVersionEntries(const CilRecord& product, std::vector<std::string>& lines) {
  // A cursor of its own that reads no product paths, so that resolving
  // never starts another resolution.
  CilCursor reader;
  reader.SetFollowPaths(0);
  reader.SetBaseFile(cursor_.BaseFile());
  if (reader.OpenProduct(product.ProductName(), product.ProductLocation()) != 0) return false;
  while (reader.NextNamedVersion() == 0) {
    if (!reader.Version().MatchesVersion(product.ProductVersion())) continue;
    while (reader.NextEntry() == 0) {
      if (reader.Entry().IsEntry()) lines.emplace_back(reader.Line());
    }
    return true;
  }
  return false;
}

void PathResolver::AddPending(const CilRecord& entry, const std::string& line) {
  if (pending_names_.insert(cil_FoldName(entry.ProductName())).second) cursor_.pending_lines_.push_back(line);
}

void PathResolver::Collect(const CilRecord& product, const std::string& path,
                           std::unordered_set<std::string>& visited) {
  // Marked before its list is read, so a reference back to this product returns here instead of
  // recursing forever.
  if (!visited.insert(cil_FoldName(product.ProductName())).second) return;
  std::vector<std::string> lines;
  if (!ReadVersionEntries(product, lines)) return;
  CilRecord entry;
  for (const std::string& line : lines) {
    entry.Parse(line);
    if (entry.IsProductRef()) {
      // Recursing before AddPending puts a reference's products ahead of the reference itself.
      Collect(entry, path + "/" + std::string(entry.ProductName()), visited);
      // The reference itself is served as a plain product entry: its list
      // has been collected here already.
      CilRecord as_entry;
      if (as_entry.SetEntry('%', entry.ProductName(), entry.ProductLocation(), entry.ProductVersion(), '\0') != 0) {
        continue;
      }
      AddPending(as_entry, as_entry.Format());
    } else {
      AddPending(entry, line);
    }
    // Recorded even when AddPending dropped the name as a duplicate.
    cursor_.own_locations_.Prepend(entry.ProductName(), path, cil_ConvertPath(entry.ProductLocation()));
  }
}

void PathResolver::Run(const std::vector<std::string>& base_entries) {
  std::vector<std::vector<std::string>> paths;
  for (const std::string& value : cursor_.product_paths_) paths.push_back(SplitPath(value));
  // Base entries by name, for path components that the base file lists.
  std::unordered_map<std::string, std::string> base_by_name;
  for (const std::string& line : base_entries) {
    CilRecord entry;
    entry.Parse(line);
    // emplace keeps the first base entry of a repeated name.
    base_by_name.emplace(cil_FoldName(entry.ProductName()), line);
  }

  CilRecord base;
  for (const std::string& line : base_entries) {
    base.Parse(line);
    for (const std::vector<std::string>& components : paths) {
      if (components.empty() || !cil_SameName(components[0], base.ProductName())) continue;
      CilRecord current = base;
      std::string walked = "/" + std::string(base.ProductName());
      for (std::size_t i = 1; i < components.size(); ++i) {
        CilRecord next;
        // A base entry wins over one listed in the current product's version, which is then not
        // read.
        auto listed = base_by_name.find(cil_FoldName(components[i]));
        if (listed != base_by_name.end()) {
          next.Parse(listed->second);
        } else {
          std::vector<std::string> lines;
          if (!ReadVersionEntries(current, lines)) break;
          bool found = false;
          for (const std::string& candidate : lines) {
            CilRecord record;
            record.Parse(candidate);
            if (!cil_SameName(record.ProductName(), components[i])) continue;
            found =
                next.SetEntry('%', record.ProductName(), record.ProductLocation(), record.ProductVersion(), '\0') == 0;
            break;
          }
          // An unresolved component ends only the walk: collecting still starts from the last
          // product reached.
          if (!found) break;
        }
        // Stored before walked grows: for "/grp/loop", loop is filed under "/grp".
        cursor_.own_locations_.Prepend(next.ProductName(), walked, cil_ConvertPath(next.ProductLocation()));
        walked += "/" + std::string(next.ProductName());
        current = next;
      }
      std::unordered_set<std::string> visited;
      Collect(current, walked, visited);
    }
    // Has no effect if a path already collected this name, which then keeps its earlier place.
    AddPending(base, line);
  }
}
