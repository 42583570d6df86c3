/*
 * Runs the three kinds of comparison through one cached lookup. Each public query passes Lookup
 * its own cache and a lambda that fills an array of name sets; Lookup runs the lambda only when
 * the key differs, then hands out one list by its enum index. The pointer returned leads into the
 * cache, so the next successful comparison changes what it shows.
 */
#include "objects/model/version_comparisons.h"

#include "base/text/textset.h"
#include "engine/commands/directory.h"

namespace {

template <std::size_t N>
void TakeNames(const std::array<TextSet, N>& sets, std::array<std::vector<std::string>, N>& lists) {
  for (std::size_t i = 0; i < N; ++i) lists[i].assign(sets[i].begin(), sets[i].end());
}

}  // namespace

void VersionComparisons::Clear() {
  directory_ = {};
  difference_ = {};
  merge_ = {};
}

template <std::size_t N, class Compute>
const VersionComparisons::Names* VersionComparisons::Lookup(Cache<N>& cache, std::string_view key, int list,
                                                            Compute&& compute) {
  if (!cache.key || *cache.key != key) {
    std::array<TextSet, N> sets;
    // A failed comparison is not remembered: the next call computes again.
    if (compute(sets) != 0) {
      cache.key.reset();
      return nullptr;
    }
    // Clear also empties this cache and its key, so it must come before the lists and the key are
    // stored; the sets are local and survive it.
    Clear();
    TakeNames(sets, cache.lists);
    cache.key.emplace(key);
  }
  return &cache.lists[list];
}

const VersionComparisons::Names* VersionComparisons::Directory(std::string_view directory, DirectoryList list) {
  return Lookup(directory_, directory, list, [&](std::array<TextSet, kDirectoryListCount>& sets) {
    // The enum values index the sets here and the lists in Lookup, so each set must sit at the
    // position of its name.
    return cmd_CompareDirectoryWithVersion("show new", product_, directory, version_, {}, sets[kDirNew],
                                           sets[kDirIgnored], sets[kDirChanged]);
  });
}

const VersionComparisons::Names* VersionComparisons::Difference(std::string_view other_version, DifferenceList list) {
  return Lookup(difference_, other_version, list, [&](std::array<TextSet, kDifferenceListCount>& sets) {
    return cmd_DiffVersions("", product_, version_, other_version, sets[kDiffDocuments], sets[kUniqueDocuments],
                            sets[kDiffProducts], sets[kUniqueProducts]);
  });
}

const VersionComparisons::Names* VersionComparisons::Merge(std::string_view other_version, CompareSet list) {
  return Lookup(merge_, other_version, list, [&](CompareSets& sets) {
    return cmd_CompareVersionsForMerge("", product_, version_, other_version, sets);
  });
}
