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
//
// Texts many items repeat alike (the product and version of every document
// of a product) may lie in one SharedTexts block that each of them holds:
// AssignOver makes an item's first block of its own texts over it. The
// shared block is never changed and goes when its last holder does; any
// later change of an item's texts copies the shared ones into the item's
// own new block and lets go of the shared one, so that no change reaches
// another item.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>

class SharedTexts;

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
  std::string_view Get(int slot) const;
  // Sets one slot (out of range: nothing). Throws std::bad_alloc when no
  // memory is left, with the texts as they were.
  void Set(int slot, std::string_view text);
  // Sets several slots with one new block; the texts may be views into
  // this one's.
  void Assign(std::initializer_list<Text> texts);
  // An item's first texts over the shared ones: the slots given show the
  // texts given (an empty one too), the others the shared texts. When
  // there were texts already, they are all replaced.
  void AssignOver(const SharedTexts& shared, std::initializer_list<Text> texts);
  // AssignOver of texts for the slots given when compiled (rising, one
  // text each): the same block, without walking a list of them, as a fill
  // makes thousands of items each with the same slots.
  template <int... kGiven, class... Views>
  void AssignOverIn(const SharedTexts& shared, const Views&... texts);
  // 1 when the texts are just those a first AssignOver of the same would
  // make while sharing: the shared ones held (that very block), the texts
  // given (in the order of their slots) in the item's own block and no
  // other; 0 otherwise, and when AssignOver would not share. Inline: a
  // view filled again asks it of each document, with the same slots.
  int HoldsOver(const SharedTexts& shared, std::initializer_list<Text> texts) const;
  // The size in bytes of the block of the item's own (0 without texts).
  std::size_t Bytes() const;
  // 1 while texts are shared with other items.
  int Sharing() const { return shared_ != nullptr ? 1 : 0; }
  // A hold on the shared texts (none while not sharing).
  SharedTexts HeldShared() const;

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
  static std::uint64_t Load64(const char* at) {
    std::uint64_t value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
  }
  // Names and numbers are short: from 8 to 16 bytes they are compared as
  // two words (overlapping), below a byte at a time, without a call.
  static bool SameBytes(const char* a, const char* b, std::size_t size) {
    if (size >= 8 && size <= 16)
      return ((Load64(a) ^ Load64(b)) | (Load64(a + size - 8) ^ Load64(b + size - 8))) == 0;
    if (size < 8) {
      for (std::size_t i = 0; i < size; ++i)
        if (a[i] != b[i]) return false;
      return true;
    }
    return std::memcmp(a, b, size) == 0;
  }
  // Names and numbers are copied without a call: as two words (overlapping)
  // or a few bytes; longer texts (paths) by memcpy.
  static void CopyText(char* out, std::string_view text) {
    const char* in = text.data();
    const std::size_t size = text.size();
    if (size >= 8 && size <= 16) {
      const std::uint64_t first = Load64(in);
      const std::uint64_t second = Load64(in + size - 8);
      std::memcpy(out, &first, 8);
      std::memcpy(out + size - 8, &second, 8);
    } else if (size >= 4 && size < 8) {
      std::uint32_t first = 0;
      std::uint32_t second = 0;
      std::memcpy(&first, in, 4);
      std::memcpy(&second, in + size - 4, 4);
      std::memcpy(out, &first, 4);
      std::memcpy(out + size - 4, &second, 4);
    } else if (size < 4) {
      // Spelt out: a loop would be turned back into the call.
      if (size > 0) out[0] = in[0];
      if (size > 1) out[1] = in[1];
      if (size > 2) out[2] = in[2];
    } else {
      std::memcpy(out, in, size);
    }
  }
  // A new block of `count` texts holding `chars` characters, its header
  // cleared but for its size and count (throws std::bad_alloc).
  static unsigned char* NewBlock(int count, std::size_t chars);
  // Where the characters of a block of `count` texts start.
  static char* CharsOf(unsigned char* block, int count) {
    return reinterpret_cast<char*>(block + kHeader + 4 * static_cast<std::size_t>(count));
  }
  // The next text into a block NewBlock made: its place, end and
  // characters (at `chars`) after those before it.
  static void PutText(unsigned char* block, char* chars, int slot, std::string_view text, int& place,
                      std::uint32_t& end) {
    if (text.empty()) return;
    block[kPlaces + static_cast<std::size_t>(slot)] = static_cast<unsigned char>(++place);
    CopyText(chars + end, text);
    end += static_cast<std::uint32_t>(text.size());
    std::memcpy(block + kHeader + 4 * static_cast<std::size_t>(place - 1), &end, sizeof end);
  }
  // A first block made from texts given in the order of their slots, as
  // every item's maker gives them: one pass to size it, one to fill it.
  // false (nothing made) when they are not in that order or one is given
  // for a slot of the mask (the shared ones).
  bool AssignInOrder(std::initializer_list<Text> texts, std::uint32_t shared_slots);
  // The slot's text in a block, or none when the block holds none.
  static bool Read(const unsigned char* block, int slot, std::string_view& text) {
    const int place = block[kPlaces + slot];
    if (place == 0) return false;
    const unsigned char* ends = block + kHeader;
    const std::uint32_t start = place > 1 ? Load32(ends + 4 * (place - 2)) : 0;
    const std::uint32_t end = Load32(ends + 4 * (place - 1));
    const char* chars = reinterpret_cast<const char*>(ends + 4 * block[kCount]);
    text = std::string_view(chars + start, end - start);
    return true;
  }
  void ReleaseShared();

  friend class SharedTexts;
  struct Shared;

  // The block of the item's own texts, or none without texts.
  unsigned char* block_ = nullptr;
  // The texts shared with other items (their slots not in block_), or none.
  Shared* shared_ = nullptr;
};

// The shared block: the texts, which slots they fill and how many hold it.
struct ItemTexts::Shared {
  ItemTexts texts;
  std::uint32_t holders = 0;
  std::uint16_t slots = 0;
};

inline std::string_view ItemTexts::Get(int slot) const {
  if (slot < 0 || slot >= kSlots) return {};
  std::string_view text;
  if (block_ != nullptr && Read(block_, slot, text)) return text;
  if (shared_ != nullptr && shared_->texts.block_ != nullptr) Read(shared_->texts.block_, slot, text);
  return text;
}

// A hold on one shared block of texts (none: no texts). One thread only,
// as the items that hold it.
class SharedTexts {
 public:
  SharedTexts() = default;
  // A new block of the texts (slots out of range are ignored). Throws
  // std::bad_alloc when no memory is left.
  explicit SharedTexts(std::initializer_list<ItemTexts::Text> texts);
  SharedTexts(const SharedTexts& other) noexcept;
  SharedTexts& operator=(const SharedTexts& other) noexcept;
  ~SharedTexts();
  std::string_view Get(int slot) const { return shared_ != nullptr ? shared_->texts.Get(slot) : std::string_view(); }
  // How many hold the block (this one and the items): 0 without one.
  std::uint32_t Holders() const { return shared_ != nullptr ? shared_->holders : 0; }
  // 1 when the block holds just the texts a block made of these would.
  int Holds(std::initializer_list<ItemTexts::Text> texts) const;

 private:
  friend class ItemTexts;
  ItemTexts::Shared* shared_ = nullptr;
};

inline int ItemTexts::HoldsOver(const SharedTexts& shared, std::initializer_list<Text> texts) const {
  if (shared_ == nullptr || shared_ != shared.shared_) return 0;
  // Read as AssignInOrder wrote them: the n-th text given that is not
  // empty has place n, its end, and its characters after the one before.
  const unsigned char* block = block_;
  const int held = block != nullptr ? block[kCount] : 0;
  const unsigned char* ends = block != nullptr ? block + kHeader : nullptr;
  const char* chars = block != nullptr ? reinterpret_cast<const char*>(ends + 4 * held) : nullptr;
  const std::uint32_t shared_slots = shared_->slots;
  int count = 0;
  int last = -1;
  std::size_t end = 0;
  for (const Text& each : texts) {
    const int slot = each.slot;
    // What AssignInOrder refuses makes a block of every text, none shared.
    if (slot <= last || slot >= kSlots || ((shared_slots >> slot) & 1u) != 0) return 0;
    last = slot;
    const std::size_t size = each.text.size();
    if (size == 0) continue;
    if (++count > held || block[kPlaces + slot] != count) return 0;
    const std::size_t start = end;
    end += size;
    if (Load32(ends + 4 * (count - 1)) != end || !SameBytes(chars + start, each.text.data(), size)) return 0;
  }
  // Each text given is held: no more than those may be.
  return count == held ? 1 : 0;
}

template <int... kGiven, class... Views>
void ItemTexts::AssignOverIn(const SharedTexts& shared, const Views&... texts) {
  static_assert(sizeof...(kGiven) == sizeof...(Views) && sizeof...(kGiven) > 0);
  static_assert([] {
    int last = -1;
    for (int slot : {kGiven...}) {
      if (slot <= last || slot >= kSlots) return false;
      last = slot;
    }
    return true;
  }(), "the slots rise and lie in range");
  constexpr std::uint32_t kMask = ((std::uint32_t{1} << kGiven) | ...);
  Shared* over = shared.shared_;
  if (over == nullptr || block_ != nullptr || shared_ != nullptr || (over->slots & kMask) != 0) {
    AssignOver(shared, {Text{kGiven, std::string_view(texts)}...});
    return;
  }
  const std::size_t chars = (std::string_view(texts).size() + ...);
  const int count = ((std::string_view(texts).empty() ? 0 : 1) + ...);
  if (count > 0) {
    unsigned char* made = NewBlock(count, chars);
    char* const out = CharsOf(made, count);
    int place = 0;
    std::uint32_t end = 0;
    (PutText(made, out, kGiven, std::string_view(texts), place, end), ...);
    block_ = made;
  }
  ++over->holders;
  shared_ = over;
}
