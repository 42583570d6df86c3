#include "client/items/item_texts.h"

#include <cstring>
#include <limits>
#include <new>
#include <utility>

#include "client/items/item_pool.h"

namespace {

void Store32(unsigned char* at, std::uint32_t value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

ItemTexts::~ItemTexts() {
  if (block_ != nullptr) itempool_Free(block_, Load32(block_));
}

ItemTexts::ItemTexts(ItemTexts&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}

ItemTexts& ItemTexts::operator=(ItemTexts&& other) noexcept {
  if (this != &other) {
    ItemTexts gone(std::move(*this));
    block_ = std::exchange(other.block_, nullptr);
  }
  return *this;
}

std::size_t ItemTexts::Bytes() const { return block_ != nullptr ? Load32(block_) : 0; }

void ItemTexts::Set(int slot, std::string_view text) {
  if (slot < 0 || slot >= kSlots) return;
  Assign({{slot, text}});
}

bool ItemTexts::AssignInOrder(std::initializer_list<Text> texts) {
  int count = 0;
  std::size_t chars = 0;
  int last = -1;
  for (const Text& each : texts) {
    if (each.slot <= last || each.slot >= kSlots) return false;
    last = each.slot;
    if (each.text.empty()) continue;
    ++count;
    chars += each.text.size();
  }
  if (count == 0) return true;
  const std::size_t bytes = kHeader + 4 * static_cast<std::size_t>(count) + chars;
  if (bytes > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
  auto* made = static_cast<unsigned char*>(itempool_Allocate(bytes));
  if (made == nullptr) throw std::bad_alloc();
  std::memset(made, 0, kHeader);
  Store32(made, static_cast<std::uint32_t>(bytes));
  made[kCount] = static_cast<unsigned char>(count);
  unsigned char* ends = made + kHeader;
  char* out = reinterpret_cast<char*>(ends + 4 * count);
  std::uint32_t end = 0;
  int place = 0;
  for (const Text& each : texts) {
    if (each.text.empty()) continue;
    std::memcpy(out + end, each.text.data(), each.text.size());
    end += static_cast<std::uint32_t>(each.text.size());
    Store32(ends + 4 * place, end);
    made[kPlaces + each.slot] = static_cast<unsigned char>(++place);
  }
  block_ = made;
  return true;
}

void ItemTexts::Assign(std::initializer_list<Text> texts) {
  // An item's first texts: nothing old to keep or to copy from.
  if (block_ == nullptr && AssignInOrder(texts)) return;
  // For each slot the text given for it (1-based, the last of several), 0
  // to keep the old one. Small on purpose: a table of the slots' views
  // cleared at every call cost more than the copies of an item's texts.
  std::uint16_t given[kSlots] = {};
  std::uint16_t number = 0;
  for (const Text& each : texts) {
    if (number == UINT16_MAX) break;  // no item has that many texts to set
    ++number;
    if (each.slot >= 0 && each.slot < kSlots) given[each.slot] = number;
  }
  const Text* list = texts.begin();
  auto text_of = [&](int slot) { return given[slot] != 0 ? list[given[slot] - 1].text : Get(slot); };
  int count = 0;
  std::size_t chars = 0;
  for (int slot = 0; slot < kSlots; ++slot) {
    const std::string_view text = text_of(slot);
    if (text.empty()) continue;
    ++count;
    chars += text.size();
  }
  unsigned char* made = nullptr;
  if (count > 0) {
    const std::size_t bytes = kHeader + 4 * static_cast<std::size_t>(count) + chars;
    // The ends are 32 bits wide: texts beyond that are no item's.
    if (bytes > std::numeric_limits<std::uint32_t>::max()) throw std::bad_alloc();
    made = static_cast<unsigned char*>(itempool_Allocate(bytes));
    if (made == nullptr) throw std::bad_alloc();
    Store32(made, static_cast<std::uint32_t>(bytes));
    made[kCount] = static_cast<unsigned char>(count);
    made[kHeader - 1] = 0;
    unsigned char* ends = made + kHeader;
    char* out = reinterpret_cast<char*>(ends + 4 * count);
    std::uint32_t end = 0;
    int place = 0;
    for (int slot = 0; slot < kSlots; ++slot) {
      const std::string_view text = text_of(slot);
      if (text.empty()) {
        made[kPlaces + slot] = 0;
        continue;
      }
      // The texts may lie in the old block, which goes only after this.
      std::memcpy(out + end, text.data(), text.size());
      end += static_cast<std::uint32_t>(text.size());
      Store32(ends + 4 * place, end);
      made[kPlaces + slot] = static_cast<unsigned char>(++place);
    }
  }
  if (block_ != nullptr) itempool_Free(block_, Load32(block_));
  block_ = made;
}
