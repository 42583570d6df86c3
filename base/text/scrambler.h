// Scrambler: turns an 8-bit text into one that holds no byte below 32 but
// its own escape byte 27, and back. It keeps texts of a peer's protocol and
// of the script built-ins Crypt/DeCrypt from being read at a glance; it is
// obfuscation, not encryption.
//
// Life of a scrambler: Init (two generator seeds and a discard count: the
// key) -> one Scramble or Unscramble. Each consumes one draw per pair of
// bytes, so a text scrambled by a state just initialised with a key is read
// back only by a state just initialised with the same key: every text gets
// a fresh state.
//
// The keys of the two users live in one settings entry ("ScramblerKeys"),
// the built-in values being its default; they are never reported or shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct ScramblerKey {
  std::uint32_t seed_a = 0;
  std::uint32_t seed_b = 0;
  int discard = 0;
};

class Scrambler {
 public:
  static constexpr char kEscape = 27;

  void Init(const ScramblerKey& key) { Init(key.seed_a, key.seed_b, key.discard); }
  void Init(std::uint32_t seed_a, std::uint32_t seed_b, int discard);
  std::uint32_t NextA();
  std::uint32_t NextB();
  std::uint32_t Draw();

  // The scrambled form; any bytes (NUL too) go in, none below 32 but 27
  // come out, so the result can travel as one protocol line.
  void Scramble(std::string_view text, std::string& out);
  // The plain form of a scrambled text; a cut-off last pair is dropped.
  void Unscramble(std::string_view text, std::string& out);

 private:
  std::array<std::uint32_t, 257> table_{};
  std::uint32_t a_ = 0;
  std::uint32_t b_ = 0;
};

// Who scrambles: the local-server line protocol, or Crypt and DeCrypt.
enum class ScramblerUse { kLineProtocol, kCrypt };

// The process-wide key of a use (the built-in one until the settings entry
// names another).
const ScramblerKey& scrambler_Key(ScramblerUse use);
// Takes the settings entry "ScramblerKeys": "protocol=A,B,N" and/or
// "crypt=A,B,N", separated by ';' (A and B decimal 32-bit seeds, N a discard
// count of 0 to 4096). 0; -1 when it does not read so (no key changes).
int scrambler_SetKeys(std::string_view entry);
// The built-in keys again; for tests.
void scrambler_ResetForTests();

// A fresh state on the use's key.
std::string scrambler_Scramble(ScramblerUse use, std::string_view text);
std::string scrambler_Unscramble(ScramblerUse use, std::string_view text);
