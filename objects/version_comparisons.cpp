/*
 * Answers requests for lists of names about one version from three cached comparisons: with a
 * directory, with another version, and for a merge. One command fills all lists of a comparison,
 * so further lists for the same key cost nothing. A successful new comparison clears all three, so
 * at most one is held at a time. The pointers returned reach into the cache, and the next new
 * comparison empties or replaces what they show.
 */
#include "objects/version_comparisons.h"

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

const VersionComparisons::Names* VersionComparisons::Directory(std::string_view directory, DirectoryList list) {
  if (!directory_.key || *directory_.key != directory) {
    std::array<TextSet, kDirectoryListCount> sets;
    if (cmd_CompareDirectoryWithVersion("show new", product_, directory, version_, {}, sets[kDirNew],
                                        sets[kDirIgnored], sets[kDirChanged]) != 0) {
      // Forgets only its own key, so the next request runs the command again while the other two
      // comparisons stay usable.
      directory_.key.reset();
      return nullptr;
    }
    // Runs after the command has succeeded and before the new lists are stored, since it empties
    // all three comparisons.
    Clear();
    TakeNames(sets, directory_.lists);
    directory_.key.emplace(directory);
  }
  return &directory_.lists[list];
}

const VersionComparisons::Names* VersionComparisons::Difference(std::string_view other_version, DifferenceList list) {
  if (!difference_.key || *difference_.key != other_version) {
    std::array<TextSet, kDifferenceListCount> sets;
    if (cmd_DiffVersions("", product_, version_, other_version, sets[kDiffDocuments], sets[kUniqueDocuments],
                         sets[kDiffProducts], sets[kUniqueProducts]) != 0) {
      difference_.key.reset();
      return nullptr;
    }
    Clear();
    TakeNames(sets, difference_.lists);
    difference_.key.emplace(other_version);
  }
  return &difference_.lists[list];
}

const VersionComparisons::Names* VersionComparisons::Merge(std::string_view other_version, CompareSet list) {
  if (!merge_.key || *merge_.key != other_version) {
    CompareSets sets;
    if (cmd_CompareVersionsForMerge("", product_, version_, other_version, sets) != 0) {
      merge_.key.reset();
      return nullptr;
    }
    Clear();
    TakeNames(sets, merge_.lists);
    merge_.key.emplace(other_version);
  }
  return &merge_.lists[list];
}
