// TextWidths: the widths of texts measured in one font, found by the text.
// An open table of small slots (part of the text's hash and the number of
// its entry) over the entries in the order they came and one buffer holding
// the texts one after the other: a lookup reads one slot, and texts met in
// the order they were added read their entries and texts in that order.
// Adding a text allocates only when the table or a buffer grows.
//
// A view asks for its names in list order, fill after fill and paint after
// paint, and the entries lie in the order the names came: the entry after
// the last one found is tried first, so that such a walk reads the entries
// one after the other and skips the hash and the random read of a slot.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

class TextWidths {
 public:
  // The width known for the text, or -1.
  int Find(std::string_view text) const;
  // The width known for the text of the three pieces joined, when it is
  // the entry after the last one found; else -1 (Find the joined text).
  // A view measures a document by its name and number joined, and does
  // not join them for the walk that finds them in order.
  // Inline: a fill asks it of every document.
  int FindNextJoined(std::string_view first, char between, std::string_view second) const;
  // Adds a text (a known one gets the new width).
  void Add(std::string_view text, int width);
  void Clear();
  std::size_t size() const { return entries_.size(); }
  // What the texts take: the table is emptied before it passes this.
  static constexpr std::size_t kMaxTextBytes = std::size_t{1} << 28;

 private:
  struct Entry {
    std::uint32_t offset;
    std::uint32_t length;
    int width;
  };
  static std::uint64_t Hash(std::string_view text);
  std::string_view TextOf(const Entry& entry) const {
    return std::string_view(texts_.data() + entry.offset, entry.length);
  }
  // The slot holding the text, or the empty slot where it would go.
  std::size_t SlotOf(std::string_view text, std::uint64_t hash) const;
  void Grow();

  // Each slot: the hash's high 32 bits, then the entry's number + 1 (0:
  // empty). A power of two long, at most half full.
  std::vector<std::uint64_t> slots_;
  std::vector<Entry> entries_;
  std::string texts_;
  // The entry tried first by the next Find: the one after the last found.
  mutable std::size_t next_ = 0;
};

inline int TextWidths::FindNextJoined(std::string_view first, char between, std::string_view second) const {
  if (next_ >= entries_.size()) return -1;
  const Entry& entry = entries_[next_];
  const std::size_t size = first.size();
  if (entry.length != size + 1 + second.size()) return -1;
  // The pieces are short: the joint and the second piece (a number) are
  // compared a character at a time, the first as two words or with one
  // call.
  const char* text = texts_.data() + entry.offset;
  if (text[size] != between) return -1;
  for (std::size_t i = 0; i < second.size(); ++i)
    if (text[size + 1 + i] != second[i]) return -1;
  if (size >= 8 && size <= 16) {
    // Two overlapping words, without a call.
    std::uint64_t a[2] = {};
    std::uint64_t b[2] = {};
    std::memcpy(&a[0], text, 8);
    std::memcpy(&a[1], text + size - 8, 8);
    std::memcpy(&b[0], first.data(), 8);
    std::memcpy(&b[1], first.data() + size - 8, 8);
    if (((a[0] ^ b[0]) | (a[1] ^ b[1])) != 0) return -1;
  } else if (size != 0 && std::memcmp(text, first.data(), size) != 0) {
    return -1;
  }
  ++next_;
  return entry.width;
}
