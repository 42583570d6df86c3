// The document cache: the documents of the first product's current version,
// read once and found by base name.
#include "base/db/cil_cursor.h"
#include "base/db/cil_files.h"
#include "engine/cil/product_checks.h"
#include "tools/make/tolbun.h"

namespace {

// A name split at its first '.': the base name and what follows the dot.
std::pair<std::string_view, std::string_view> SplitName(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

void TolbunCache::Load(std::string_view product) {
  loaded_ = true;
  product_ = product;
  CilCursor cursor;
  cursor.SetFollowPaths(1);
  // Silent: a product the cache does not know is reported by the service
  // that resolves the reference next.
  if (cmd_FindProduct("#", product, cursor, false) != 0) return;
  const std::string current(cursor.ProductEntry().ProductVersion());
  if (current.empty()) return;
  while (cursor.NextNamedVersion() == 0) {
    if (!cursor.Version().MatchesVersion(current)) continue;
    std::string path;
    while (cursor.NextEntry() == 0) {
      const CilRecord& entry = cursor.Entry();
      if (!entry.IsDocVersion()) continue;
      if (cil_DocumentPath(cursor.ProductEntry(), cursor.Version(), entry, path) != 0) continue;
      const auto [base, extension] = SplitName(entry.DocName());
      by_base_[std::string(base)].push_back({std::string(extension), path});
    }
    return;
  }
}

bool TolbunCache::Lookup(std::string_view product, std::string_view document, std::string& path,
                         std::string& extension) {
  if (!loaded_) Load(product);
  if (!cil_SameName(product, product_)) return false;
  const auto [base, wanted] = SplitName(document);
  const auto found = by_base_.find(std::string(base));
  if (found == by_base_.end()) return false;
  // The first entry in the version's order wins.
  for (const Entry& entry : found->second) {
    if (!wanted.empty() && entry.extension != wanted) continue;
    path = entry.path;
    extension = entry.extension;
    return true;
  }
  return false;
}
