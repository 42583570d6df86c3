/*
 * Turns the records that a CilSearch walk shows into lists of texts. The walk calls Visit for a
 * record and is steered by the answer: AddReference gives CIL_TAKE at the first sight of a product
 * reference, so that product is searched next, and 0 at later sights. Matches often go through
 * AddOnce, which keeps in_result_ in step with result_ to refuse repeats. Collectors that write to
 * result_ directly keep their own note of what is listed. The list is taken after the last search,
 * since taking moves it out.
 */
#include "base/db/collectors.h"

#include <algorithm>

#include "base/db/cil_cursor.h"
#include "base/db/cil_location.h"
#include "base/text/cstr.h"

int NameCollector::AddReference(const CilCursor& cursor) {
  const CilRecord& entry = cursor.Entry();
  if (!entry.IsProductRef()) return 0;
  // The insert tests and notes the name in one step: `second` is true just for a name new to the
  // set, so "Gear" after "gear" answers 0.
  return references_.insert(cil_FoldName(entry.EntryName())).second ? CIL_TAKE : 0;
}

bool NameCollector::AddOnce(std::string_view text) {
  if (!in_result_.insert(cil_FoldName(text)).second) return false;
  result_.emplace_back(text);
  return true;
}

// Knows the texts added by AddOnce alone; what a collector writes straight to result_ is not found
// here.
bool NameCollector::InResult(std::string_view text) const { return in_result_.count(cil_FoldName(text)) != 0; }

ReferrerCollector::ReferrerCollector(std::string_view product, std::string_view version)
    : product_(product), version_(version) {
  // With an empty or unknown product, or no matching version, version_ stays as given and aliases_
  // stays empty, so Visit compares with the given text alone.
  if (product_.empty()) return;
  // The version may be given by an alias: the records name it by any of
  // its names, so keep them all.
  CilCursor cursor;
  cursor.SetFollowPaths(0);
  if (cursor.FindProduct(product_, true) != 0) return;
  while (cursor.NextNamedVersion() == 0) {
    if (!cursor.Version().MatchesVersion(version)) continue;
    version_ = cursor.Version().VersionName();
    aliases_ = cursor.Version().VersionAliases();
    return;
  }
}

std::string ReferrerCollector::MakeItem(std::string_view product, std::string_view version, char kind) {
  std::string item(product);
  item.append(";").append(version).append(";").push_back(kind);
  item.push_back(';');
  return item;
}

int ReferrerCollector::Visit(std::string_view product, std::string_view version, const std::vector<std::string>&,
                             const CilCursor& cursor) {
  const CilRecord& entry = cursor.Entry();
  if (cil_SameName(entry.EntryName(), product_)) {
    std::string used = cursor.EntryVersion();
    // A record of the product in another version does not count as a use and falls through to
    // AddReference, so the search can still go on below it.
    if (cil_SameName(used, version_) || cil_NameInList(used, aliases_)) {
      // A version reached along several references is listed once.
      std::string item = MakeItem(product, version, cursor.Version().IsWorkVersion() ? 'W' : 'R');
      if (AddOnce(item)) Notify(item);
      return 0;
    }
  }
  return AddReference(cursor);
}

int ParentCollector::Visit(std::string_view product, std::string_view, const std::vector<std::string>&,
                           const CilCursor& cursor) {
  if (cil_SameName(cursor.Entry().EntryName(), name_)) {
    AddOnce(product);
    return 0;
  }
  return AddReference(cursor);
}

int RecordNameCollector::Visit(std::string_view, std::string_view, const std::vector<std::string>&,
                               const CilCursor& cursor) {
  AddOnce(cursor.Entry().EntryName());
  return AddReference(cursor);
}

int FieldCollector::Visit(std::string_view, std::string_view, const std::vector<std::string>&,
                          const CilCursor& cursor) {
  AddOnce(cursor.Entry().EntryName());
  return 0;
}

int AncestorCollector::Visit(std::string_view product, std::string_view, const std::vector<std::string>& path_stack,
                             const CilCursor& cursor) {
  std::string_view name = cursor.Entry().EntryName();
  // A record naming a product already in the result counts as a match too. With A -> B -> name and
  // C -> B, the walk through A lists B and A; B is not followed again from C, but its record there
  // is enough to list C.
  if (cil_SameName(name, name_) || InResult(name)) {
    if (!product.empty()) AddOnce(product);
    for (const std::string& above : path_stack) AddOnce(above);
    return 0;
  }
  return AddReference(cursor);
}

int PathCollector::Visit(std::string_view, std::string_view, const std::vector<std::string>&,
                         const CilCursor& cursor) {
  AddOnce(CilSearch::RecordPath(cursor));
  return AddReference(cursor);
}

int RecordPathFinder::Visit(std::string_view, std::string_view, const std::vector<std::string>&,
                            const CilCursor& cursor) {
  // CIL_STOP ends the search of one product, so a walk over several calls Visit again; this keeps
  // the first location from being replaced.
  if (found_) return CIL_STOP;
  if (cil_SameName(cursor.Entry().EntryName(), name_)) {
    location_ = CilSearch::RecordPath(cursor);
    found_ = true;
    result_.assign(1, location_);
    return CIL_STOP;
  }
  return AddReference(cursor);
}

int RecordPathCollector::Visit(std::string_view, std::string_view, const std::vector<std::string>&,
                               const CilCursor& cursor) {
  std::string_view name = cursor.Entry().EntryName();
  // The set holds bare names because the listed text includes the location: a second record of the
  // name elsewhere would make a different text. The first location met is the one listed.
  if (names_.insert(cil_FoldName(name)).second) result_.push_back(cil_ProductItem(name, CilSearch::RecordPath(cursor)));
  return AddReference(cursor);
}

std::vector<std::string> RecordPathCollector::TakeResult() {
  std::stable_sort(result_.begin(), result_.end(),
                   [](const std::string& a, const std::string& b) { return cstr_CompareNoCase(a, b) < 0; });
  return std::move(result_);
}

int UsageCollector::Visit(std::string_view product, std::string_view, const std::vector<std::string>&,
                          const CilCursor& cursor) {
  const CilRecord& entry = cursor.Entry();
  // A flagged record is neither counted as a use nor followed.
  if (entry.IsFlagged()) return 0;
  if (product.empty()) {
    // A record of the base file adds no use, as no product holds it; it only leads on to the
    // product, provided the base file has an entry of that name.
    if (!BaseListsProduct(entry.ProductName())) return 0;
  } else {
    AddUse(entry.ProductName(), product);
  }
  return AddReference(cursor);
}

bool UsageCollector::BaseListsProduct(std::string_view name) {
  // The base file is read once for all names: asking cil_ProductExists per
  // record would read it once per record.
  if (!base_read_) {
    base_read_ = true;
    CilCursor cursor;
    cursor.SetFollowPaths(0);
    while (cursor.NextBaseRecord() == 0) {
      if (cursor.Entry().IsEntry()) base_names_.insert(cil_FoldName(cursor.Entry().EntryName()));
    }
  }
  return base_names_.count(cil_FoldName(name)) != 0;
}

void UsageCollector::AddUse(std::string_view name, std::string_view product) {
  // The map gives the index of the name's line in result_, and users_ runs parallel to it, so
  // nothing else may append to or reorder result_. Uses "bolt" in "car", then "BOLT" in "van",
  // give the one line "bolt,car,van,"; "Van" again changes nothing.
  auto [line, added] = lines_.emplace(cil_FoldName(name), result_.size());
  if (added) {
    result_.push_back(cil_ProductItem(name, product));
    users_.emplace_back().insert(cil_FoldName(product));
    return;
  }
  if (users_[line->second].insert(cil_FoldName(product)).second) result_[line->second].append(product).append(",");
}
