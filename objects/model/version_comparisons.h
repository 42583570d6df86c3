// VersionComparisons: the comparisons of one version (product and version
// names) that its listings read: with a directory of the user's files, with
// another version (the two-way difference) and for a merge with another
// version (the three-way comparison). Each kind keeps its last result by
// its argument, so that the listings of one comparison run it once.
//
// A comparison that succeeds drops every other kind's result, so switching
// between arguments or kinds computes again. A comparison that fails keeps
// nothing: its argument is not remembered, and the next call computes anew.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/commands/compare.h"

class VersionComparisons {
 public:
  enum DirectoryList { kDirNew, kDirIgnored, kDirChanged, kDirectoryListCount };
  enum DifferenceList { kDiffDocuments, kUniqueDocuments, kDiffProducts, kUniqueProducts, kDifferenceListCount };
  using Names = std::vector<std::string>;

  VersionComparisons(std::string_view product, std::string_view version) : product_(product), version_(version) {}

  // The names of one list; null after the comparison's message when it
  // failed.
  const Names* Directory(std::string_view directory, DirectoryList list);
  const Names* Difference(std::string_view other_version, DifferenceList list);
  const Names* Merge(std::string_view other_version, CompareSet list);

  void Clear();
  const std::string& Product() const { return product_; }
  const std::string& Version() const { return version_; }

 private:
  template <std::size_t N>
  struct Cache {
    std::optional<std::string> key;
    std::array<Names, N> lists;
  };

  // The list of the cache, computed first when the key differs.
  template <std::size_t N, class Compute>
  const Names* Lookup(Cache<N>& cache, std::string_view key, int list, Compute&& compute);

  std::string product_;
  std::string version_;
  Cache<kDirectoryListCount> directory_;
  Cache<kDifferenceListCount> difference_;
  Cache<kCompareSetCount> merge_;
};
