// ItemTexts: the texts of one tree item (its slots, tree_item.h) in one
// block of the item pool: which slots hold a text, where each ends, then
// the characters one after the other. A document's five texts take one
// block of about a hundred bytes, where ten strings took 320 bytes and a
// heap block for every text too long to fit inside its string.
//
// Life of the block: made by the first Set or Assign, replaced by a new one
// at each later change (the texts it held are copied over, then it goes
// back to the pool), and given back when the ItemTexts is destroyed. An
// ItemTexts moves and is never copied, so each block has one owner. Items
// set their texts when they are made and seldom after, so a change may
// cost a new block. Views answered by Get stay valid until the next change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

class ItemTexts {
 public:
  static constexpr int kSlots = 10;
  struct Text {
    int slot;
    std::string_view text;
  };

  ItemTexts() = default;
  ~ItemTexts();
  ItemTexts(ItemTexts&& other) noexcept;
  ItemTexts& operator=(ItemTexts&& other) noexcept;
  ItemTexts(const ItemTexts&) = delete;
  ItemTexts& operator=(const ItemTexts&) = delete;

  // The slot's text ("" for a slot out of range or never set). Inline: a
  // view reads its items' texts at every measure and paint.
  std::string_view Get(int slot) const {
    if (block_ == nullptr || slot < 0 || slot >= kSlots) return {};
    const int place = block_[kPlaces + slot];
    if (place == 0) return {};
    const unsigned char* ends = block_ + kHeader;
    const std::uint32_t start = place > 1 ? Load32(ends + 4 * (place - 2)) : 0;
    const std::uint32_t end = Load32(ends + 4 * (place - 1));
    const char* chars = reinterpret_cast<const char*>(ends + 4 * block_[kCount]);
    return std::string_view(chars + start, end - start);
  }
  // Sets one slot (out of range: nothing). Throws std::bad_alloc when no
  // memory is left, with the texts as they were.
  void Set(int slot, std::string_view text);
  // Sets several slots with one new block; the texts may be views into
  // this one's.
  void Assign(std::initializer_list<Text> texts);
  // The block's size in bytes (0 without texts).
  std::size_t Bytes() const;

 private:
  // The block's header: its size (32 bits), for each slot the 1-based
  // place of its text among those held (0: none), their count, then one
  // end (32 bits) per text held; the characters follow.
  static constexpr std::size_t kPlaces = 4;
  static constexpr std::size_t kCount = kPlaces + kSlots;
  static constexpr std::size_t kHeader = 16;
  static_assert(kCount < kHeader);
  static std::uint32_t Load32(const unsigned char* at) {
    std::uint32_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
  }
  // A first block made from texts given in the order of their slots, as
  // every item's maker gives them: one pass to size it, one to fill it.
  // false (nothing made) when they are not in that order.
  bool AssignInOrder(std::initializer_list<Text> texts);

  // The block, or none without texts.
  unsigned char* block_ = nullptr;
};
