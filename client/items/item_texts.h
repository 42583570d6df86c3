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

  // The slot's text ("" for a slot out of range or never set).
  std::string_view Get(int slot) const;
  // Sets one slot (out of range: nothing). Throws std::bad_alloc when no
  // memory is left, with the texts as they were.
  void Set(int slot, std::string_view text);
  // Sets several slots with one new block; the texts may be views into
  // this one's.
  void Assign(std::initializer_list<Text> texts);
  // The block's size in bytes (0 without texts).
  std::size_t Bytes() const;

 private:
  // The block (item_texts.cpp has its layout), or none without texts.
  unsigned char* block_ = nullptr;
};
