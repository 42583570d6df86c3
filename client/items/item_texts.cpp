#include "client/items/item_texts.h"

#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <utility>

#include "client/items/item_pool.h"

namespace {

void Store32(unsigned char* at, std::uint32_t value) { std::memcpy(at, &value, sizeof value); }

}  // namespace

ItemTexts::~ItemTexts() {
  if (block_ != nullptr) itempool_Free(block_, Load32(block_));
  if (shared_ != nullptr) ReleaseShared();
}

ItemTexts::ItemTexts(ItemTexts&& other) noexcept
    : block_(std::exchange(other.block_, nullptr)), shared_(std::exchange(other.shared_, nullptr)) {}

ItemTexts& ItemTexts::operator=(ItemTexts&& other) noexcept {
  if (this != &other) {
    ItemTexts gone(std::move(*this));
    block_ = std::exchange(other.block_, nullptr);
    shared_ = std::exchange(other.shared_, nullptr);
  }
  return *this;
}

void ItemTexts::ReleaseShared() {
  Shared* shared = std::exchange(shared_, nullptr);
  if (--shared->holders == 0) delete shared;
}

SharedTexts::SharedTexts(std::initializer_list<ItemTexts::Text> texts) {
  auto made = std::make_unique<ItemTexts::Shared>();
  made->texts.Assign(texts);
  for (int slot = 0; slot < ItemTexts::kSlots; ++slot)
    if (!made->texts.Get(slot).empty()) made->slots |= static_cast<std::uint16_t>(1u << slot);
  made->holders = 1;
  shared_ = made.release();
}

SharedTexts::SharedTexts(const SharedTexts& other) noexcept : shared_(other.shared_) {
  if (shared_ != nullptr) ++shared_->holders;
}

SharedTexts& SharedTexts::operator=(const SharedTexts& other) noexcept {
  SharedTexts copy(other);
  std::swap(shared_, copy.shared_);
  return *this;
}

SharedTexts::~SharedTexts() {
  if (shared_ != nullptr && --shared_->holders == 0) delete shared_;
}

int SharedTexts::Holds(std::initializer_list<ItemTexts::Text> texts) const {
  if (shared_ == nullptr) return 0;
  // For each slot the last text given for it, as Assign takes them.
  std::string_view wanted[ItemTexts::kSlots];
  for (const ItemTexts::Text& each : texts)
    if (each.slot >= 0 && each.slot < ItemTexts::kSlots) wanted[each.slot] = each.text;
  for (int slot = 0; slot < ItemTexts::kSlots; ++slot)
    if (shared_->texts.Get(slot) != wanted[slot]) return 0;
  return 1;
}

SharedTexts ItemTexts::HeldShared() const {
  SharedTexts hold;
  hold.shared_ = shared_;
  if (shared_ != nullptr) ++shared_->holders;
  return hold;
}

std::size_t ItemTexts::Bytes() const { return block_ != nullptr ? Load32(block_) : 0; }

void ItemTexts::Set(int slot, std::string_view text) {
  if (slot < 0 || slot >= kSlots) return;
  Assign({{slot, text}});
}

unsigned char* ItemTexts::NewBlock(int count, std::size_t chars) {
  const std::size_t bytes = kHeader + 4 * static_cast<std::size_t>(count) + chars;
  // The ends are 32 bits wide: texts beyond that are no item's.
  if (chars > std::numeric_limits<std::uint32_t>::max() || bytes > std::numeric_limits<std::uint32_t>::max())
    throw std::bad_alloc();
  auto* made = static_cast<unsigned char*>(itempool_Allocate(bytes));
  if (made == nullptr) throw std::bad_alloc();
  // The header is cleared whole and each place then stored as a byte, never
  // read back as a word while the bytes are on their way (that would stall).
  std::memset(made, 0, kHeader);
  Store32(made, static_cast<std::uint32_t>(bytes));
  made[kCount] = static_cast<unsigned char>(count);
  return made;
}

bool ItemTexts::AssignInOrder(std::initializer_list<Text> texts, std::uint32_t shared_slots) {
  // One pass to check and size, then the block is made and filled.
  std::uint32_t given = 0;
  int count = 0;
  std::size_t chars = 0;
  int last = -1;
  for (const Text& each : texts) {
    const int slot = each.slot;
    if (slot <= last || slot >= kSlots) return false;
    last = slot;
    given |= std::uint32_t{1} << slot;
    chars += each.text.size();
    count += each.text.empty() ? 0 : 1;
  }
  if ((given & shared_slots) != 0) return false;
  if (count == 0) return true;
  unsigned char* made = NewBlock(count, chars);
  char* const out = CharsOf(made, count);
  int place = 0;
  std::uint32_t end = 0;
  for (const Text& each : texts) PutText(made, out, each.slot, each.text, place, end);
  block_ = made;
  return true;
}

void ItemTexts::AssignOver(const SharedTexts& shared, std::initializer_list<Text> texts) {
  ItemTexts::Shared* over = shared.shared_;
  if (over != nullptr && block_ == nullptr && shared_ == nullptr && AssignInOrder(texts, over->slots)) {
    ++over->holders;
    shared_ = over;
    return;
  }
  // Texts there already, or given for a slot shared, or out of slot order:
  // every text becomes the item's own.
  std::uint32_t given = 0;
  for (const Text& each : texts)
    if (each.slot >= 0 && each.slot < kSlots) given |= 1u << each.slot;
  ItemTexts made;
  for (int slot = 0; slot < kSlots; ++slot)
    if ((given & (1u << slot)) == 0) made.Set(slot, shared.Get(slot));
  made.Assign(texts);
  *this = std::move(made);
}

void ItemTexts::Assign(std::initializer_list<Text> texts) {
  // An item's first texts: nothing old to keep or to copy from.
  if (block_ == nullptr && shared_ == nullptr && AssignInOrder(texts, 0)) return;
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
  // The shared texts were copied into the new block with the others.
  if (shared_ != nullptr) ReleaseShared();
}
