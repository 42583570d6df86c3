// Unscramble on any text never fails or grows the text, and what Scramble
// makes of any text comes back through Unscramble (trailing escape bytes
// aside, which the form cannot keep).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/text/scrambler.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::string plain = scrambler_Unscramble(ScramblerUse::kLineProtocol, text);
  if (plain.size() > text.size()) std::abort();

  std::string scrambled = scrambler_Scramble(ScramblerUse::kCrypt, text);
  for (unsigned char c : scrambled)
    if (c < 32 && c != Scrambler::kEscape) std::abort();
  std::string back = scrambler_Unscramble(ScramblerUse::kCrypt, scrambled);
  std::string expected = text;
  while (!expected.empty() && expected.back() == Scrambler::kEscape) expected.pop_back();
  if (expected == std::string{Scrambler::kEscape, '\n'}) expected.clear();
  if (back != expected) std::abort();
  return 0;
}
