/*
 * Masks text two bytes at a time with 16 bits drawn from a table of generator output, and holds
 * the process-wide keys that seed it. Init fills the table from generator A; each Draw lets A pick
 * a slot, hands out its value and refills it from generator B. Scrambling and unscrambling xor
 * with the same sequence of draws, so both must start from the same key and an unused state. The
 * free functions at the end ensure this by building a new Scrambler for each text.
 */
#include "base/text/scrambler.h"

#include <charconv>
#include <optional>
#include <vector>

namespace {

// The generators' constants: the same in every program, or nothing scrambled
// by one program reads back in another.
constexpr std::uint32_t kMulA = 23311;
constexpr std::uint32_t kAddA = 12345;
constexpr std::uint32_t kModA = 65521;  // below 65536: A fits in 16 bits
constexpr std::uint32_t kMulB = 1103515245;
constexpr std::uint32_t kSubB = 12345;

constexpr ScramblerKey kBuiltInProtocol{2718281828u, 3141592653u, 11};
constexpr ScramblerKey kBuiltInCrypt{1618033988u, 1414213562u, 7};
constexpr int kMaxDiscard = 4096;

struct Keys {
  ScramblerKey protocol = kBuiltInProtocol;
  ScramblerKey crypt = kBuiltInCrypt;
};

Keys& ProcessKeys() {
  static Keys keys;
  return keys;
}

// A value below 32 goes out as the escape and the value plus 32: 10 becomes 27, 42. The escape's
// own value 27 becomes 27, 59, so a 27 in the output never stands for itself.
void Emit(unsigned char value, std::string& out) {
  if (value < 32) {
    out.push_back(Scrambler::kEscape);
    out.push_back(static_cast<char>(value + 32));
  } else {
    out.push_back(static_cast<char>(value));
  }
}

void DropTrailingEscapes(std::string& text) {
  while (!text.empty() && text.back() == Scrambler::kEscape) text.pop_back();
}

// The whole text must be a decimal number: from_chars accepts no sign or leading blank here and
// reports overflow, and the end check refuses trailing characters, as in "12x".
std::optional<std::uint32_t> ParseNumber(std::string_view text) {
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value;
}

// "A,B,N" -> a key.
std::optional<ScramblerKey> ParseKey(std::string_view text) {
  std::vector<std::string_view> parts;
  for (size_t start = 0;;) {
    size_t comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  if (parts.size() != 3) return std::nullopt;
  auto a = ParseNumber(parts[0]);
  auto b = ParseNumber(parts[1]);
  auto n = ParseNumber(parts[2]);
  if (!a || !b || !n || *n > kMaxDiscard) return std::nullopt;
  return ScramblerKey{*a, *b, static_cast<int>(*n)};
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

void Scrambler::Init(std::uint32_t seed_a, std::uint32_t seed_b, int discard) {
  a_ = seed_a;
  b_ = seed_b;
  // The table must be full before the discards, because Draw both reads and replaces its slots.
  for (std::uint32_t& entry : table_) entry = NextA();
  for (int i = 0; i < discard; ++i) Draw();
}

std::uint32_t Scrambler::NextA() {
  // Only a large seed can wrap the first product; afterwards a_ is at most 65520, and 65520 *
  // 23311 + 12345 fits in 32 bits.
  a_ = (a_ * kMulA + kAddA) % kModA;
  return a_;
}

std::uint32_t Scrambler::NextB() {
  // Unsigned wrap-around does no harm, as only the low 15 bits are kept.
  b_ = (b_ * kMulB - kSubB) & 0x7fffu;
  return b_;
}

std::uint32_t Scrambler::Draw() {
  std::uint32_t slot = NextA() % 257;
  std::uint32_t old = table_[slot];
  table_[slot] = NextB();
  return old;
}

void Scrambler::Scramble(std::string_view text, std::string& out) {
  // An empty text travels as the pair 27, 10, which Unscramble turns back into an empty text.
  std::string padded = text.empty() ? std::string{kEscape, '\n'} : std::string(text);
  // Pairs need an even length; Unscramble strips the pad again with the trailing escapes of its
  // result.
  if (padded.size() % 2 != 0) padded.push_back(kEscape);
  out.clear();
  // The worst case: every byte escaped, plus the closing escape.
  out.reserve(padded.size() * 2 + 1);
  for (size_t i = 0; i < padded.size(); i += 2) {
    std::uint32_t pair = static_cast<unsigned char>(padded[i]) * 256u + static_cast<unsigned char>(padded[i + 1]);
    // A pair 0x4142 and a draw of 0x0103 give 0x4041, sent as 0x40 and 0x41.
    std::uint32_t d = (Draw() % 65536u) ^ pair;
    Emit(static_cast<unsigned char>(d >> 8), out);
    Emit(static_cast<unsigned char>(d & 0xffu), out);
  }
  out.push_back(kEscape);
}

void Scrambler::Unscramble(std::string_view text, std::string& out) {
  std::string input(text);
  // Removes the closing escape. No coded value is lost with it, since the second byte of an
  // escaped value is 32 to 63, never 27.
  DropTrailingEscapes(input);
  std::vector<unsigned char> values;
  values.reserve(input.size());
  for (size_t i = 0; i < input.size(); ++i) {
    if (input[i] != kEscape) {
      values.push_back(static_cast<unsigned char>(input[i]));
    } else if (i + 1 < input.size()) {
      values.push_back(static_cast<unsigned char>(input[++i] - 32));
    } else {
      break;
    }
  }
  out.clear();
  out.reserve(values.size());
  for (size_t i = 0; i + 1 < values.size(); i += 2) {
    std::uint32_t d = Draw();
    out.push_back(static_cast<char>(values[i] ^ static_cast<unsigned char>(d >> 8)));
    out.push_back(static_cast<char>(values[i + 1] ^ static_cast<unsigned char>(d)));
  }
  DropTrailingEscapes(out);
  if (out == std::string{kEscape, '\n'}) out.clear();
}

// The reference is to the live key, so a later scrambler_SetKeys changes what it reads.
const ScramblerKey& scrambler_Key(ScramblerUse use) {
  return use == ScramblerUse::kLineProtocol ? ProcessKeys().protocol : ProcessKeys().crypt;
}

int scrambler_SetKeys(std::string_view entry) {
  // Works on a copy that is stored only once the whole entry has parsed. A use the entry does not
  // name keeps its present key; when one is named twice, the last wins.
  Keys keys = ProcessKeys();
  bool any = false;
  for (size_t start = 0; start <= entry.size();) {
    size_t end = entry.find(';', start);
    if (end == std::string_view::npos) end = entry.size();
    std::string_view part = Trim(entry.substr(start, end - start));
    start = end + 1;
    // Empty parts, as after a closing ';', are skipped, but an entry with nothing else is refused
    // below.
    if (part.empty()) continue;
    size_t equals = part.find('=');
    if (equals == std::string_view::npos) return -1;
    std::string_view name = Trim(part.substr(0, equals));
    auto key = ParseKey(Trim(part.substr(equals + 1)));
    if (!key) return -1;
    if (name == "protocol") {
      keys.protocol = *key;
    } else if (name == "crypt") {
      keys.crypt = *key;
    } else {
      return -1;
    }
    any = true;
  }
  if (!any) return -1;
  ProcessKeys() = keys;
  return 0;
}

void scrambler_ResetForTests() { ProcessKeys() = Keys(); }

namespace {

std::string WithFreshState(ScramblerUse use, std::string_view text,
                           void (Scrambler::*operation)(std::string_view, std::string&)) {
  Scrambler scrambler;
  scrambler.Init(scrambler_Key(use));
  std::string out;
  (scrambler.*operation)(text, out);
  return out;
}

}  // namespace

std::string scrambler_Scramble(ScramblerUse use, std::string_view text) {
  return WithFreshState(use, text, &Scrambler::Scramble);
}

std::string scrambler_Unscramble(ScramblerUse use, std::string_view text) {
  return WithFreshState(use, text, &Scrambler::Unscramble);
}
