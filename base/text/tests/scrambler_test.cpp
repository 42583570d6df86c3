// The string scrambler: its output alphabet, the round trip, golden bytes of
// the line protocol's key, and keys from the settings entry.
#include "base/text/scrambler.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Writes the high half of a byte first. The unsigned loop variable keeps the shift from giving a
// negative index for bytes above 127.
std::string Hex(const std::string& bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// The keys are global state that scrambler_SetKeys changes, so they are put back after each test,
// even when an ASSERT leaves the body early.
class ScramblerTest : public ::testing::Test {
 protected:
  void TearDown() override { scrambler_ResetForTests(); }
};

// A round trip alone would still pass if both directions changed together, so the exact bytes are
// pinned too. The last text begins with a zero byte and therefore needs its length given.
TEST_F(ScramblerTest, ProtocolKeyGivesTheGoldenBytes) {
  struct Case {
    std::string plain;
    std::string scrambled_hex;
  } cases[] = {
      {"", "1b22321b"},
      {"0001 SesamOpen", "291b287ea6848a2ebd683c24da1b2a401b"},
      {"1012 create+product+p1", "281b287fa584ba39ab68251b2e811b3f5ce4f04dc7ef1b39dd961b"},
      {std::string("\0\x1b\n\r\xff", 5), "1b3923449a5bc21b"},
  };
  for (const auto& c : cases) {
    std::string scrambled = scrambler_Scramble(ScramblerUse::kLineProtocol, c.plain);
    EXPECT_EQ(Hex(scrambled), c.scrambled_hex) << Hex(c.plain);
    EXPECT_EQ(scrambler_Unscramble(ScramblerUse::kLineProtocol, scrambled), c.plain) << Hex(c.plain);
  }
}

// The bound allows four output bytes for a pair of plain bytes, plus the closing escape. For three
// bytes it is (3 + 2) / 2 * 4 + 1 = 9, and for the empty text it is 5. Repeating the call must
// give the same bytes, so no generator state may carry over from one call to the next.
TEST_F(ScramblerTest, OutputHoldsNoControlByteButTheEscapeAndComesBack) {
  std::string every_byte;
  for (int c = 0; c < 256; ++c) every_byte.push_back(static_cast<char>(c));
  const std::string texts[] = {"", "a", "ab", "abc", every_byte, std::string(300, '\n'), "odd length!"};
  for (const std::string& text : texts) {
    for (ScramblerUse use : {ScramblerUse::kLineProtocol, ScramblerUse::kCrypt}) {
      std::string scrambled = scrambler_Scramble(use, text);
      for (unsigned char c : scrambled) EXPECT_TRUE(c >= 32 || c == 27) << Hex(text) << " gave byte " << int(c);
      EXPECT_EQ(scrambled.back(), Scrambler::kEscape);
      EXPECT_LE(scrambled.size(), (text.size() + 2) / 2 * 4 + 1);
      EXPECT_EQ(scrambler_Unscramble(use, scrambled), text) << Hex(text);
      EXPECT_EQ(scrambler_Scramble(use, text), scrambled) << "the same key and text give the same bytes";
    }
  }
  std::string empty = scrambler_Scramble(ScramblerUse::kLineProtocol, "");
  EXPECT_GE(empty.size(), 3u);
  EXPECT_LE(empty.size(), 5u);
}

// An escape byte inside a text survives, as the run over every byte value above shows, but escapes
// at its end do not come back. Callers must not rely on them.
TEST_F(ScramblerTest, TrailingEscapesOfThePlainTextAndCutPairsAreLost) {
  std::string scrambled = scrambler_Scramble(ScramblerUse::kLineProtocol, "ab\x1b\x1b");
  EXPECT_EQ(scrambler_Unscramble(ScramblerUse::kLineProtocol, scrambled), "ab");
  // Cut inside the second pair: only the first pair comes back.
  std::string two_pairs = scrambler_Scramble(ScramblerUse::kLineProtocol, "abcd");
  std::string first = scrambler_Unscramble(ScramblerUse::kLineProtocol, two_pairs.substr(0, two_pairs.size() - 2));
  // The two checks together mean that exactly "ab" is returned.
  EXPECT_EQ(first.substr(0, 2), "ab");
  EXPECT_LE(first.size(), 2u);
  EXPECT_EQ(scrambler_Unscramble(ScramblerUse::kLineProtocol, "\x1b"), "");
}

TEST_F(ScramblerTest, AnotherKeyDoesNotReadBack) {
  const std::string text = "1004 someone";
  std::string scrambled = scrambler_Scramble(ScramblerUse::kLineProtocol, text);
  EXPECT_NE(scrambler_Unscramble(ScramblerUse::kCrypt, scrambled), text);
  Scrambler other;
  // Both seeds are kept and just the discard count is one higher, which shows that the count is
  // part of the key.
  other.Init(scrambler_Key(ScramblerUse::kLineProtocol).seed_a, scrambler_Key(ScramblerUse::kLineProtocol).seed_b,
             scrambler_Key(ScramblerUse::kLineProtocol).discard + 1);
  std::string out;
  other.Unscramble(scrambled, out);
  EXPECT_NE(out, text);
}

// An entry needs a known name and exactly three numbers. 4294967296 is one more than 32 bits hold,
// and a discard of 5000 is over the limit. In the last refused entry the first part is valid by
// itself, yet it must not take effect, so the whole entry has to be checked before a key is
// stored.
TEST_F(ScramblerTest, SettingsEntryReplacesKeysOrChangesNothing) {
  const std::string text = "0002 CPingPong";
  const std::string built_in = scrambler_Scramble(ScramblerUse::kLineProtocol, text);
  const std::string crypt_built_in = scrambler_Scramble(ScramblerUse::kCrypt, text);
  const char* refused[] = {"",
                           "protocol",
                           "protocol=1,2",
                           "protocol=1,2,3,4",
                           "protocol=1,2,x",
                           "protocol=1,2,5000",
                           "protocol=4294967296,1,1",
                           "other=1,2,3",
                           "protocol=1,2,3;crypt=1"};
  for (const char* entry : refused) {
    EXPECT_EQ(scrambler_SetKeys(entry), -1) << entry;
    EXPECT_EQ(scrambler_Scramble(ScramblerUse::kLineProtocol, text), built_in) << entry;
  }
  // Spaces around names and values and an empty part after the semicolon are accepted.
  ASSERT_EQ(scrambler_SetKeys(" protocol = 1,2,3 ; "), 0);
  EXPECT_EQ(scrambler_Key(ScramblerUse::kLineProtocol).seed_a, 1u);
  EXPECT_EQ(scrambler_Key(ScramblerUse::kLineProtocol).discard, 3);
  EXPECT_NE(scrambler_Scramble(ScramblerUse::kLineProtocol, text), built_in);
  EXPECT_EQ(scrambler_Scramble(ScramblerUse::kCrypt, text), crypt_built_in) << "crypt keeps its key";
  scrambler_ResetForTests();
  EXPECT_EQ(scrambler_Scramble(ScramblerUse::kLineProtocol, text), built_in);
}

}  // namespace
