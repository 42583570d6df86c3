// Resolves the product paths of the base file ("/" records whose value is a
// "/"-separated path of product names) into the cursor's pending entries.
//
// For each base entry, in file order: every product path that starts with
// the entry's name is followed through the versions each product names;
// then every product listed below the last product reached is collected,
// depth first, before the base entry itself. Products reached are
// remembered in the cursor's own locations under the path that led to them.
// Product references may lead back to a product already being collected:
// each product is collected once per path, so such cycles end.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/db/cil_record.h"

class CilCursor;

class PathResolver {
 public:
  explicit PathResolver(CilCursor& cursor) : cursor_(cursor) {}
  void Run(const std::vector<std::string>& base_entries);

 private:
  // The entry lines of the version that the entry names (its field 3).
  bool ReadVersionEntries(const CilRecord& product, std::vector<std::string>& lines);
  void Collect(const CilRecord& product, const std::string& path, std::unordered_set<std::string>& visited);
  void AddPending(const CilRecord& entry, const std::string& line);

  CilCursor& cursor_;
  std::unordered_set<std::string> pending_names_;  // folded
};
