#include "client/paint/icon_cache.h"

#include <array>
#include <utility>

#include "base/text/wstring.h"

namespace {

struct IconSlot {
  std::string name;
  IconImage image;
  bool used = false;
};

std::array<IconSlot, IconCache::kSlots>& Slots() {
  static std::array<IconSlot, IconCache::kSlots> slots;
  return slots;
}

// Loads the named icon file into the slot; false when it does not load,
// and then the slot keeps what it held, so that a bad name costs no
// picture and never leaves an empty slot before used ones.
bool Load(IconSlot& slot, std::string_view name) {
  IconImage image;
  if (tk_ReadIconFile(WString(name), image) != 0) return false;
  IconImage::Free(slot.image);
  slot.image.width = image.width;
  slot.image.height = image.height;
  slot.image.depth = image.depth;
  slot.image.pixels = std::move(image.pixels);
  slot.image.extra = std::move(image.extra);
  slot.name.assign(name);
  slot.used = true;
  return true;
}

}  // namespace

void IconCache::Init() { Free(); }

void IconCache::Free() {
  for (IconSlot& slot : Slots()) {
    IconImage::Free(slot.image);
    slot.name.clear();
    slot.used = false;
  }
}

const IconImage* IconCache::Get(std::string_view name) {
  auto& slots = Slots();
  if (name.empty()) return nullptr;
  std::size_t found = slots.size();
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (!slots[i].used) {
      if (!Load(slots[i], name)) return nullptr;
      found = i;
      break;
    }
    if (slots[i].name == name) {
      found = i;
      break;
    }
  }
  if (found == slots.size()) {
    // Every slot is taken: the picture in the first slot, the one used
    // last, gives way.
    if (!Load(slots[0], name)) return nullptr;
    found = 0;
  }
  if (found != 0) std::swap(slots[0], slots[found]);
  return &slots[0].image;
}

std::vector<std::string> IconCache::SlotNames() {
  std::vector<std::string> names;
  for (const IconSlot& slot : Slots()) names.push_back(slot.used ? slot.name : std::string());
  return names;
}
