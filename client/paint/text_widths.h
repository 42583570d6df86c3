// TextWidths: the widths of texts measured in one font, found by the text.
// One open table of slots and one buffer holding the texts one after the
// other: a lookup reads a slot and the text it names, and adding a text
// allocates only when the table or the buffer grows.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TextWidths {
 public:
  // The width known for the text, or -1.
  int Find(std::string_view text) const;
  // Adds a text not known yet.
  void Add(std::string_view text, int width);
  void Clear();
  std::size_t size() const { return count_; }
  // What the texts take: the table is emptied before it passes this.
  static constexpr std::size_t kMaxTextBytes = std::size_t{1} << 28;

 private:
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
    int width = -1;  // -1: an empty slot
  };
  static std::uint64_t Hash(std::string_view text);
  std::size_t SlotOf(std::string_view text, std::uint64_t hash) const;
  void Grow();

  std::vector<Slot> slots_;  // a power of two long, at most half full
  std::string texts_;
  std::size_t count_ = 0;
};
