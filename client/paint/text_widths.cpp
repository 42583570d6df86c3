#include "client/paint/text_widths.h"

#include <functional>

std::uint64_t TextWidths::Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::size_t TextWidths::SlotOf(std::string_view text, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.width < 0) return i;
    if (slot.hash == hash && slot.length == text.size() &&
        std::string_view(texts_.data() + slot.offset, slot.length) == text)
      return i;
  }
}

int TextWidths::Find(std::string_view text) const {
  if (slots_.empty()) return -1;
  return slots_[SlotOf(text, Hash(text))].width;
}

void TextWidths::Add(std::string_view text, int width) {
  if (width < 0) return;
  if (texts_.size() + text.size() > kMaxTextBytes) Clear();
  if (2 * (count_ + 1) > slots_.size()) Grow();
  const std::uint64_t hash = Hash(text);
  Slot& slot = slots_[SlotOf(text, hash)];
  if (slot.width >= 0) {
    slot.width = width;
    return;
  }
  slot.hash = hash;
  slot.offset = static_cast<std::uint32_t>(texts_.size());
  slot.length = static_cast<std::uint32_t>(text.size());
  slot.width = width;
  texts_.append(text);
  ++count_;
}

void TextWidths::Clear() {
  slots_.clear();
  texts_.clear();
  count_ = 0;
}

void TextWidths::Grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
  const std::size_t mask = slots_.size() - 1;
  for (const Slot& each : old) {
    if (each.width < 0) continue;
    std::size_t i = each.hash & mask;
    while (slots_[i].width >= 0) i = (i + 1) & mask;
    slots_[i] = each;
  }
}
