#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "base/text/byte_words.h"

namespace {

// Each test stops at the word that holds the byte it looks for, wherever
// in the word the byte stands and whatever the bytes around it, and never
// at a word of other bytes.
TEST(ByteWords, SkipStopsAtTheWordOfTheFirstByteTested) {
  struct Case {
    const char* test;
    bool (*stops)(std::uint64_t);
    unsigned char hit;   // a byte the test must stop at
    unsigned char pass;  // a byte it must pass over
  } cases[] = {
      {"high bit", [](std::uint64_t w) { return bytewords_HasHigh(w); }, 0x80, 0x7F},
      {"high bit", [](std::uint64_t w) { return bytewords_HasHigh(w); }, 0xFF, 0x00},
      {"below blank", [](std::uint64_t w) { return bytewords_HasBelow(w, 0x20); }, 0x1F, 0x20},
      {"below blank", [](std::uint64_t w) { return bytewords_HasBelow(w, 0x20); }, 0x00, 0xFF},
      {"below blank", [](std::uint64_t w) { return bytewords_HasBelow(w, 0x20); }, 0x01, 0x80},
      {"escape", [](std::uint64_t w) { return bytewords_HasByte(w, 0x1B); }, 0x1B, 0x1A},
      {"escape", [](std::uint64_t w) { return bytewords_HasByte(w, 0x1B); }, 0x1B, 0x1C},
      {"escape", [](std::uint64_t w) { return bytewords_HasByte(w, 0x1B); }, 0x1B, 0x9B},
      {"delete", [](std::uint64_t w) { return bytewords_HasByte(w, 0x7F); }, 0x7F, 0x00},
  };
  for (const Case& c : cases) {
    // 29 bytes: three words and a tail of five.
    const std::string plain(29, static_cast<char>(c.pass));
    EXPECT_EQ(bytewords_Skip(plain, c.stops), 24u) << c.test << ": byte " << int{c.pass} << " passed over";
    for (std::size_t at = 0; at < plain.size(); ++at) {
      std::string text = plain;
      text[at] = static_cast<char>(c.hit);
      // A byte in the tail is left to the byte-by-byte look.
      const std::size_t expected = at < 24 ? at / 8 * 8 : 24;
      EXPECT_EQ(bytewords_Skip(text, c.stops), expected)
          << c.test << ": byte " << int{c.hit} << " at " << at << " among bytes " << int{c.pass};
    }
  }
  EXPECT_EQ(bytewords_Skip("", [](std::uint64_t) { return true; }), 0u);
}

}  // namespace
