// The entry lines of one version, as views over bytes the list holds.
//
// A product's version file can hold a hundred thousand lines. Copying each
// into a string of its own costs an allocation per line and more memory
// than the file; here a line read from a file stays where the read put it,
// and the list holds that buffer. Lines added later are copied into blocks
// of the list's own. Each line's bytes are followed in memory by "\r\n", so
// a writer can hand runs of lines that still stand together in a buffer to
// the kernel as they are (StoreText::KeptRun).
//
// The runs are kept with the lines: every change splits or joins the run it
// falls in, so that writing a version out costs the number of runs (about
// twice the lines added or removed since the file was read), not the number
// of lines.
//
// Life of the bytes: a buffer or block is held by every list (and every
// copy of a list) that has a line in it, and goes with the last of them.
// Removing a line drops only its view; its bytes stay until the buffer
// goes, so a view taken from the list stays valid while the list lives
// whatever is removed from it, but not after the list is cleared, assigned
// or destroyed.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class EntryLines {
 public:
  using const_iterator = std::vector<std::string_view>::const_iterator;

  // Lines that follow each other in the list and in memory, each with its
  // "\r\n": `bytes` bytes from `data`, holding `lines` lines.
  struct Run {
    const char* data;
    size_t bytes;
    size_t lines;
  };

  EntryLines() = default;
  // A copy shares the buffers but copies new lines into blocks of its own.
  EntryLines(const EntryLines& other)
      : lines_(other.lines_), runs_(other.runs_), over_long_(other.over_long_), held_(other.held_) {}
  EntryLines& operator=(const EntryLines& other);
  EntryLines(EntryLines&&) noexcept = default;
  EntryLines& operator=(EntryLines&&) noexcept = default;

  size_t size() const { return lines_.size(); }
  bool empty() const { return lines_.empty(); }
  std::string_view operator[](size_t i) const { return lines_[i]; }
  std::string_view back() const { return lines_.back(); }
  const_iterator begin() const { return lines_.begin(); }
  const_iterator end() const { return lines_.end(); }
  void reserve(size_t count) { lines_.reserve(count); }
  // All lines in order, as runs.
  const std::vector<Run>& Runs() const { return runs_; }
  // How many lines are longer than a database line may be.
  size_t OverLong() const { return over_long_; }

  // Holds a buffer that lines given to PlaceKept point into.
  void Hold(const std::shared_ptr<const char[]>& buffer);
  // Puts `line` at position `at`: its bytes stay where they are when they
  // lie in a held buffer followed by "\r\n" (`kept`), else they are copied.
  void Place(size_t at, std::string_view line, bool kept = false);
  void Erase(size_t at);
  // Puts a copy of `line` in place of line `at`, which keeps its position:
  // Erase and Place without moving the lines after it.
  void Replace(size_t at, std::string_view line);
  void Clear();

 private:
  std::string_view Copy(std::string_view line);
  // The run holding line `at` (< size()) and the line's place in it.
  void Locate(size_t at, size_t& run, size_t& within) const;
  void RunsInsert(size_t at, std::string_view view);
  void RunsErase(size_t at);
  void RunsReplace(size_t at, std::string_view view);
  // Joins runs `first` and `first + 1` when they lie back to back.
  void JoinIfAdjacent(size_t first);

  std::vector<std::string_view> lines_;
  std::vector<Run> runs_;
  size_t over_long_ = 0;
  std::vector<std::shared_ptr<const char[]>> held_;
  // The block copies go to: its bytes never move, since a line that does
  // not fit in what is left starts a new block.
  std::shared_ptr<char[]> block_;
  size_t block_used_ = 0;
  size_t block_size_ = 0;
};
