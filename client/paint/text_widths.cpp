/*
 * Finds and stores widths by open addressing with linear probing. Find tries the entry at next_
 * first and hashes only when that one does not match; a hit, or a newly added text, leaves next_
 * just past its entry. Add makes room before it probes, because the loop in SlotOf ends only at a
 * match or an empty slot.
 */
#include "client/paint/text_widths.h"

#include <cstring>
#include <functional>

namespace {

std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
std::uint32_t Number(std::uint64_t slot) { return static_cast<std::uint32_t>(slot & 0xFFFFFFFFu); }

}  // namespace

std::uint64_t TextWidths::Hash(std::string_view text) { return std::hash<std::string_view>{}(text); }

std::size_t TextWidths::SlotOf(std::string_view text, std::uint64_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  const std::uint32_t tag = Tag(hash);
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return i;
    // Differing tags settle most collisions without reading the entry or its text.
    if (Tag(slot) != tag) continue;
    const Entry& entry = entries_[Number(slot) - 1];
    if (TextOf(entry) == text) return i;
  }
}

int TextWidths::Find(std::string_view text) const {
  if (next_ < entries_.size() && TextOf(entries_[next_]) == text) return entries_[next_++].width;
  if (slots_.empty()) return -1;
  const std::uint64_t slot = slots_[SlotOf(text, Hash(text))];
  if (slot == 0) return -1;
  next_ = Number(slot);
  return entries_[next_ - 1].width;
}

void TextWidths::Add(std::string_view text, int width) {
  // Must come before the growth check: Clear also drops the slots, and Grow then starts again with
  // 64.
  if (texts_.size() + text.size() > kMaxTextBytes) Clear();
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  const std::uint64_t hash = Hash(text);
  // Taken after Grow, which would leave this reference dangling.
  std::uint64_t& slot = slots_[SlotOf(text, hash)];
  if (slot != 0) {
    entries_[Number(slot) - 1].width = width;
    return;
  }
  entries_.push_back(Entry{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size()), width});
  texts_.append(text);
  // The size after the push is the entry's index + 1, so a used slot is never 0.
  slot = (static_cast<std::uint64_t>(Tag(hash)) << 32) | entries_.size();
  next_ = entries_.size();
}

void TextWidths::Clear() {
  slots_.clear();
  entries_.clear();
  texts_.clear();
  next_ = 0;
}

void TextWidths::Grow() {
  slots_.assign(slots_.empty() ? 64 : slots_.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t n = 0; n < entries_.size(); ++n) {
    const Entry& entry = entries_[n];
    const std::uint64_t hash = Hash(std::string_view(texts_.data() + entry.offset, entry.length));
    std::size_t i = hash & mask;
    while (slots_[i] != 0) i = (i + 1) & mask;
    slots_[i] = (static_cast<std::uint64_t>(Tag(hash)) << 32) | (n + 1);
  }
}
