#include "base/db/cil_list_check.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// What names may hold: letters, digits, '_', '.' and '-' as the writers
// allow (a version's fields cannot hold '-', which separates them), and the
// path characters left to the path checks.
constexpr std::array<bool, 256> kNameChars = [] {
  std::array<bool, 256> chars{};
  for (int c = 'a'; c <= 'z'; ++c) chars[c] = true;
  for (int c = 'A'; c <= 'Z'; ++c) chars[c] = true;
  for (int c = '0'; c <= '9'; ++c) chars[c] = true;
  for (const char c : {'_', '.', '-', '/', '\\', ':'}) chars[static_cast<unsigned char>(c)] = true;
  return chars;
}();

// With `blanks`, names may hold blanks too: the fields of an entry whose
// separators are TABs, which is why its writer chooses TABs.
bool Name(std::string_view name, bool blanks = false) {
  if (name.empty()) return false;
  for (const char c : name)
    if (!kNameChars[static_cast<unsigned char>(c)] && !(blanks && c == ' ')) return false;
  return true;
}

// Empty, or a name: a version's line, ancestor, own name or alias, a branch
// path, a release mark, the version an entry uses.
bool OptionalName(std::string_view field, bool blanks = false) { return field.empty() || Name(field, blanks); }

bool Digits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// Up to `count` fields of `text` split at `separator`; false when the text
// holds more separators than that many fields have.
bool SplitFields(std::string_view text, char separator, std::string_view* fields, int count, int& found) {
  found = 0;
  std::size_t start = 0;
  for (;;) {
    const std::size_t at = text.find(separator, start);
    if (found == count) return false;
    fields[found++] = text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start);
    if (at == std::string_view::npos) return true;
    start = at + 1;
  }
}

bool AliasList(std::string_view list) {
  for (std::size_t start = 0;;) {
    const std::size_t comma = list.find(',', start);
    if (!OptionalName(list.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start)))
      return false;
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

// "+line-ancestor-name-aliases-state", at least line and ancestor; the
// identity is the version's name (its own, else its line).
bool VersionRecord(std::string_view line, std::string_view& name) {
  std::string_view f[5];
  int found = 0;
  if (!SplitFields(line.substr(1), '-', f, 5, found) || found < 2) return false;
  if (!OptionalName(f[0]) || !OptionalName(f[1]) || !OptionalName(f[2]) || !AliasList(f[3]) || !Digits(f[4]))
    return false;
  name = f[2].empty() ? f[0] : f[2];
  return true;
}

// "$name;number-branch-file-mark", at least name and number; the identity
// is "name;number-branch", without the '-' of an empty branch path.
bool DocumentRecord(std::string_view line, std::string_view& key) {
  const std::size_t semicolon = line.find(';', 1);
  if (semicolon == std::string_view::npos || !Name(line.substr(1, semicolon - 1))) return false;
  std::string_view f[4];
  int found = 0;
  if (!SplitFields(line.substr(semicolon + 1), '-', f, 4, found)) return false;
  if (f[0].empty() || !Digits(f[0]) || !OptionalName(f[1]) || !Digits(f[2]) || !OptionalName(f[3])) return false;
  const std::size_t end = found > 1 ? static_cast<std::size_t>(f[1].data() + f[1].size() - line.data()) : line.size();
  key = line.substr(1, end - 1);
  if (found > 1 && f[1].empty()) key.remove_suffix(1);
  return true;
}

// "%name location version flag" (TABs when the line holds one), at least
// name and location; the flag "#" or nothing. Written as "%s %s %s %c": a
// separator after the flag is the most a line holds.
bool EntryRecord(std::string_view line, std::string_view& name, char& flag) {
  const char separator = line.find('\t') != std::string_view::npos ? '\t' : ' ';
  std::string_view f[5];
  int found = 0;
  if (!SplitFields(line.substr(1), separator, f, 5, found) || found < 2) return false;
  if (!f[4].empty() || (!f[3].empty() && f[3] != "#")) return false;
  const bool tabs = separator == '\t';
  if (!Name(f[0], tabs) || !OptionalName(f[2], tabs)) return false;
  name = f[0];
  flag = f[3].empty() ? 0 : '#';
  return true;
}

// The line as a record of the kind its first character names, split as
// far as its identity. A value ('/') holds free text after its name.
bool Record(char kind, std::string_view line, std::string_view& name, char& flag) {
  flag = 0;
  name = {};
  switch (kind) {
    case '+':
      return VersionRecord(line, name);
    case '$':
      return DocumentRecord(line, name);
    case '%':
    case '`':
      return EntryRecord(line, name, flag);
    case '/':
      return line.size() > 1;
    default:
      return false;
  }
}

// A line of no kind that is a whole record once its first character is a
// kind's: a record whose first byte changed. Values are left out: their
// free text would take any comment of words for one.
bool ChangedRecord(std::string_view line) {
  std::string_view name;
  char flag = 0;
  for (const char kind : {'+', '$', '%', '`'})
    if (Record(kind, line, name, flag)) return true;
  return false;
}

}  // namespace

namespace {

std::uint64_t Load(const char* at, std::size_t size) {
  std::uint64_t word = 0;
  std::memcpy(&word, at, size);
  return word;
}

std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
  const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
  return static_cast<std::uint64_t>(product) ^ static_cast<std::uint64_t>(product >> 64);
}

// A hash of the identity, eight bytes at a time: names are a dozen or two
// characters, and a general string hash costs more than the table's look.
std::uint32_t Hash(std::string_view name, std::uint32_t tag) {
  constexpr std::uint64_t kOdd = 0x9E3779B97F4A7C15ull;
  constexpr std::uint64_t kOther = 0xD6E8FEB86659FD93ull;
  std::uint64_t hash = tag ^ (name.size() * kOther);
  const char* at = name.data();
  std::size_t left = name.size();
  for (; left > 8; left -= 8, at += 8) hash = Mix(hash ^ Load(at, 8), kOdd);
  hash = Mix(hash ^ Load(at, left), kOther);
  return static_cast<std::uint32_t>(hash ^ hash >> 32);
}

// Free slots kept above a quarter of the table: a look then ends within a
// few slots.
bool Crowded(std::size_t used, std::size_t slots) { return (used + 1) * 4 > slots * 3; }

// The count of version lines before a record, its kind and its flag in one
// number. The count stops at 2^29 - 1: a file of more version lines (over
// two gigabytes of them) has the records of its last versions taken as one
// version's.
std::uint32_t Tag(std::uint32_t version, char kind, char flag) {
  const std::uint32_t kinds = kind == '$' ? 1 : kind == '%' ? 2 : kind == '`' ? 3 : 0;
  return std::min<std::uint32_t>(version, (1u << 29) - 1) << 3 | kinds << 1 | (flag != 0 ? 1 : 0);
}

constexpr std::size_t kFirstSlots = 64;
// Records are about 30 bytes a line. The identities' room is reserved for
// lines of half that: memory reserved and never written costs nothing,
// where a regrowth would copy them all into memory new to the process.
constexpr std::size_t kLineBytes = 30;
constexpr std::size_t kShortLineBytes = 16;

}  // namespace

CilListCheck::CilListCheck(std::size_t file_bytes) {
  const std::size_t records = file_bytes / kLineBytes;
  std::size_t slots = kFirstSlots;
  while (Crowded(records, slots)) slots *= 2;
  slots_.assign(slots, 0);
  keys_.reserve(file_bytes / kShortLineBytes);
}

void CilListCheck::Grow() {
  const std::vector<std::uint64_t> old = std::move(slots_);
  slots_.assign(old.empty() ? kFirstSlots : old.size() * 2, 0);
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint64_t slot : old) {
    if (slot == 0) continue;
    std::size_t at = (slot >> 32) & mask;
    while (slots_[at] != 0) at = (at + 1) & mask;
    slots_[at] = slot;
  }
}

bool CilListCheck::Insert(std::string_view name, std::uint32_t tag) {
  if (Crowded(keys_.size(), slots_.size())) Grow();
  const std::uint32_t hash = Hash(name, tag);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t at = hash & mask;; at = (at + 1) & mask) {
    const std::uint64_t slot = slots_[at];
    if (slot == 0) {
      keys_.push_back(Key{name.data(), static_cast<std::uint32_t>(name.size()), tag});
      slots_[at] = std::uint64_t{hash} << 32 | keys_.size();
      return true;
    }
    if (slot >> 32 != hash) continue;
    const Key& key = keys_[(slot & 0xFFFFFFFFu) - 1];
    if (key.tag == tag && key.size == name.size() &&
        std::memcmp(key.name, name.data(), name.size()) == 0) {
      return false;
    }
  }
}

bool CilListCheck::Take(std::string_view line) {
  while (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  if (line.empty()) return true;
  if (std::memchr(line.data(), '\0', line.size()) != nullptr) return false;
  std::string_view name;
  char flag = 0;
  const char kind = line[0];
  switch (kind) {
    case '+':
      if (!Record(kind, line, name, flag)) return false;
      ++version_;
      // A version with neither line nor own name has nothing to be told
      // apart by. Versions are told apart in the whole file: their count
      // is no part of their identity.
      return name.empty() || Insert(name, Tag(0, kind, flag));
    case '$':
    case '%':
    case '`':
      return Record(kind, line, name, flag) && Insert(name, Tag(version_, kind, flag));
    case '/':
      return Record(kind, line, name, flag);
    default:
      return !ChangedRecord(line);
  }
}
