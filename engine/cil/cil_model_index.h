// The look-ups of one version's entries by name, kept beside its sorted
// entry lines.
//
// Life of an index: a version starts without one, and its first look-ups
// scan the lines (a command that loads a product to look at one entry has
// no use for an index). A version looked up again (a session's next command
// finds the version kept from the last) gets one built from its lines; from
// then on every entry that comes or goes through the model updates it, so
// that a look-up costs what the names found cost, not the product's size. A
// copy of a version starts without an index again, and so does a version
// handed in from outside the model, whose lines may have been changed.
//
// What it answers: the entries that a name can match (same stem, or the
// same name, ignoring case) and where they stand in the sorted lines; and
// the version numbers in use for a document on a branch path.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cil/cil_entry_lines.h"

class EntryIndex {
 public:
  explicit EntryIndex(const EntryLines& lines);

  // `line` as the list holds it (its bytes must stay while the index
  // lives): Add after the line went in, Remove before it goes.
  void Add(std::string_view line);
  void Remove(std::string_view line);

  // Positions in `lines` (ascending) of every entry whose stem or name is
  // `stem` or `name` ignoring case; none when the lines do not stand where
  // their order says (only a hand-edited file gives such lines), and the
  // caller must then scan.
  std::optional<std::vector<size_t>> Candidates(const EntryLines& lines,
                                                std::string_view name, std::string_view stem) const;
  // Whether an entry of one of the kinds ('%', '`') is named `name`,
  // ignoring case.
  bool HasNamed(std::string_view kinds, std::string_view name) const;
  // The highest version number of the document on the branch path (both
  // ignoring case); 0 for none. None as for Candidates.
  std::optional<int> HighestNumber(const EntryLines& lines, std::string_view name,
                                   std::string_view branch) const;

 private:
  // One spelling of a key: the kind class ('$' or the line's kind) and the
  // exact stem or name, with the number of lines that have it. The spelling
  // is a view into one of those lines; a line's bytes stay while the list
  // lives (cil_entry_lines.h), and the index goes with the list's version.
  // An empty slot has count 0.
  struct Slot {
    const char* exact;
    uint32_t size;
    uint32_t hash;  // of the folded text
    uint32_t count;
    char kind;
  };
  // The spellings of one folded text stand in one probe chain from the
  // slot their hash picks: a look-up walks the chain up to an empty slot.
  static uint32_t Hash(std::string_view text);
  size_t Home(uint32_t hash) const { return hash & (slots_.size() - 1); }
  void Grow();
  void Erase(size_t at);
  // Calls `each` with every spelling whose folded text is that of `text`.
  template <class Each>
  void ForEachSpelling(std::string_view text, Each each) const;

  std::vector<Slot> slots_;  // a power of two in size, never more than 3/4 used
  size_t used_ = 0;
};

// A version's index and the count of its look-ups without one. Copies start
// empty; a move takes the index along.
class EntryIndexSlot {
 public:
  EntryIndexSlot() = default;
  EntryIndexSlot(const EntryIndexSlot&) {}
  EntryIndexSlot& operator=(const EntryIndexSlot&) {
    Reset();
    return *this;
  }
  EntryIndexSlot(EntryIndexSlot&&) noexcept = default;
  EntryIndexSlot& operator=(EntryIndexSlot&&) noexcept = default;

  // The index, built from the lines on the second look-up; null before.
  EntryIndex* ForLookUp(const EntryLines& lines);
  EntryIndex* Get() const { return index_.get(); }
  void Reset() {
    index_.reset();
    scans_ = 0;
  }

 private:
  std::unique_ptr<EntryIndex> index_;
  unsigned scans_ = 0;
};
