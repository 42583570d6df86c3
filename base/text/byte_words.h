// Byte tests on eight bytes at a time, for the loops that pass over long
// runs of plain text looking for the rare byte that needs attention. A
// test on a word may mark a byte after the one it found, never miss one:
// the caller looks at the bytes one by one from the word the test stopped
// at, so every answer stays exact.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

inline constexpr std::uint64_t kByteWordOnes = 0x0101010101010101ULL;
inline constexpr std::uint64_t kByteWordHighs = 0x8080808080808080ULL;

// Whether a byte of the word has its high bit set.
inline bool bytewords_HasHigh(std::uint64_t word) { return (word & kByteWordHighs) != 0; }

// Whether a byte of the word is below limit (at most 0x80).
inline bool bytewords_HasBelow(std::uint64_t word, unsigned char limit) {
  return ((word - kByteWordOnes * limit) & ~word & kByteWordHighs) != 0;
}

// Whether a byte of the word is the byte given.
inline bool bytewords_HasByte(std::uint64_t word, unsigned char byte) {
  const std::uint64_t same = word ^ (kByteWordOnes * byte);
  return ((same - kByteWordOnes) & ~same & kByteWordHighs) != 0;
}

// Where a byte-by-byte look at the text must start: its words of eight
// bytes are passed over while stops(word) is false. The offset is that of
// the first word it is true for, or of the tail too short for a word.
template <typename Stops>
std::size_t bytewords_Skip(std::string_view text, Stops stops) {
  std::size_t start = 0;
  for (; start + 8 <= text.size(); start += 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + start, 8);
    if (stops(word)) break;
  }
  return start;
}
