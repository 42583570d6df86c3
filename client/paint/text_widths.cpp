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

int TextWidths::FindNextJoined(std::string_view first, char between, std::string_view second) const {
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
  return entries_[next_++].width;
}

void TextWidths::Add(std::string_view text, int width) {
  if (texts_.size() + text.size() > kMaxTextBytes) Clear();
  if (2 * (entries_.size() + 1) > slots_.size()) Grow();
  const std::uint64_t hash = Hash(text);
  std::uint64_t& slot = slots_[SlotOf(text, hash)];
  if (slot != 0) {
    entries_[Number(slot) - 1].width = width;
    return;
  }
  entries_.push_back(Entry{static_cast<std::uint32_t>(texts_.size()), static_cast<std::uint32_t>(text.size()), width});
  texts_.append(text);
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
