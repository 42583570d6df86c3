#include "base/db/cil_list_check.h"

#include "base/db/cil_grammar.h"
#include "base/db/cil_record.h"

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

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

// The same with blanks: the fields of an entry whose separators are TABs,
// which is why its writer chooses TABs.
constexpr std::array<bool, 256> kNameCharsWithBlanks = [] {
  std::array<bool, 256> chars = kNameChars;
  chars[' '] = true;
  return chars;
}();

bool Name(std::string_view name, bool blanks = false) {
  if (name.empty()) return false;
  const std::array<bool, 256>& chars = blanks ? kNameCharsWithBlanks : kNameChars;
  for (const char c : name)
    if (!chars[static_cast<unsigned char>(c)]) return false;
  return true;
}

// Empty, or a name: a version's line, ancestor, own name or alias, a branch
// path, a release mark.
bool OptionalName(std::string_view field, bool blanks = false) { return field.empty() || Name(field, blanks); }

bool Digits(std::string_view text) {
  for (const char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

// A byte no line of a list holds: the control characters below the blank
// (TAB only as a separator, which the split has taken out). DEL is a text's
// own: every writer took it in a path, as every character from the blank
// up.
bool Control(char c) { return static_cast<unsigned char>(c) < 0x20; }

// The escaped form of a character outside Latin-1 (a path typed with one,
// as the writers have always kept it): ESC and the two bytes of its code,
// whatever they are.
constexpr char kEscape = 27;
constexpr std::size_t kEscapeSize = 3;

// Text of its own: no control character but the escapes of characters
// outside Latin-1.
bool PlainText(std::string_view text) {
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (!Control(text[at])) continue;
    if (text[at] != kEscape || text.size() - at < kEscapeSize) return false;
    at += kEscapeSize - 1;
  }
  return true;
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

// Each takes the text after a record's kind character.

// "line-ancestor-name-aliases-state", at least line and ancestor; the
// identity is the version's name (its own, else its line).
bool VersionRecord(std::string_view rest, std::string_view& name) {
  const CilSplit split = cil_SplitRecord('+', rest);
  const std::string_view* const f = split.field;
  if (split.more || split.count < 2) return false;
  if (!OptionalName(f[0]) || !OptionalName(f[1]) || !OptionalName(f[2]) || !AliasList(f[3]) || !Digits(f[4]))
    return false;
  name = f[2].empty() ? f[0] : f[2];
  return true;
}

// The name characters but '-', which separates a document version's fields.
constexpr std::array<bool, 256> kFieldChars = [] {
  std::array<bool, 256> chars = kNameChars;
  chars[static_cast<unsigned char>(kCilFieldMark)] = false;
  return chars;
}();

// The first byte from `at` on that is none of `chars`.
inline const char* Skip(const std::array<bool, 256>& chars, const char* at, const char* end) {
  while (at != end && chars[static_cast<unsigned char>(*at)]) ++at;
  return at;
}

// The same for the name characters, sixteen bytes a step while sixteen are
// left: a list's names are most of its bytes, and every command reads them
// all. The blocks test what kNameChars holds: letters, digits and
// "_.-/\\:".
#ifdef __SSE2__
// The bytes of a block from `low` to `high` (signed bytes, as the names'
// characters are), in one compare: the block shifted so that `low` lands
// on the lowest signed byte.
[[gnu::always_inline]] inline __m128i InRange(__m128i bytes, char low, char high) {
  const __m128i shifted = _mm_add_epi8(bytes, _mm_set1_epi8(static_cast<char>(-128 - low)));
  return _mm_cmplt_epi8(shifted, _mm_set1_epi8(static_cast<char>(-128 + (high - low) + 1)));
}

// A bit for each of the sixteen bytes from `at` that is no name character;
// with `dots`, a bit for each that is a '.'.
[[gnu::always_inline]] inline unsigned NotNameBytes(const char* at, unsigned* dots = nullptr) {
  const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
  if (dots) *dots = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))));
  // '-', '.', '/', the digits and ':' lie next to each other; a letter's
  // lower case is a lower-case letter, and no other byte's is.
  const __m128i dash_to_colon = InRange(bytes, '-', ':');
  const __m128i letter = InRange(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z');
  const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')),
                                     _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\')));
  const __m128i taken = _mm_or_si128(_mm_or_si128(letter, dash_to_colon), other);
  return ~static_cast<unsigned>(_mm_movemask_epi8(taken)) & 0xFFFFu;
}
#endif

[[gnu::always_inline]] inline const char* SkipName(const char* at, const char* end) {
#ifdef __SSE2__
  if (end - at >= 16) {
    for (; end - at >= 16; at += 16)
      if (const unsigned refused = NotNameBytes(at); refused != 0) return at + __builtin_ctz(refused);
    if (at == end) return end;
    // The last bytes in a block that ends with them: those before `at`
    // are known name characters already.
    const char* const block = end - 16;
    const unsigned refused = NotNameBytes(block) >> (at - block);
    return refused != 0 ? at + __builtin_ctz(refused) : end;
  }
#endif
  return Skip(kNameChars, at, end);
}

// SkipName for a document's name, which also gives the place of the name's
// last '.' (its stem's end), or null when it has none.
[[gnu::always_inline]] inline const char* SkipFileName(const char* at, const char* end, const char*& last_dot) {
  last_dot = nullptr;
#ifdef __SSE2__
  // The name's bytes in blocks: a bit of `dots` below the first refused
  // byte is a '.' of the name.
  auto dots_before = [&last_dot](const char* first, unsigned dots, unsigned refused) {
    if (refused != 0) dots &= (1u << __builtin_ctz(refused)) - 1;
    if (dots != 0) last_dot = first + (31 - __builtin_clz(dots));
  };
  if (end - at >= 16) {
    for (; end - at >= 16; at += 16) {
      unsigned dots = 0;
      const unsigned refused = NotNameBytes(at, &dots);
      dots_before(at, dots, refused);
      if (refused != 0) return at + __builtin_ctz(refused);
    }
    if (at == end) return end;
    const char* const block = end - 16;
    const unsigned shift = static_cast<unsigned>(at - block);
    unsigned dots = 0;
    const unsigned refused = NotNameBytes(block, &dots) >> shift;
    dots_before(at, dots >> shift, refused);
    return refused != 0 ? at + __builtin_ctz(refused) : end;
  }
#endif
  const char* const name = at;
  at = Skip(kNameChars, at, end);
  for (const char* dot = at; dot != name; --dot) {
    if (dot[-1] == '.') {
      last_dot = dot - 1;
      break;
    }
  }
  return at;
}

inline const char* SkipDigits(const char* at, const char* end) {
  while (at != end && static_cast<unsigned char>(*at - '0') < 10) ++at;
  return at;
}

// "name;number-branch-file-mark", at least name and number; the identity
// is "name;number-branch", without the '-' of an empty branch path, and the
// file is the name. Every list holds thousands of these: one pass over the
// line takes it.
[[gnu::always_inline]] inline bool DocumentRecord(std::string_view rest, std::string_view& key, std::string_view& file) {
  const char* const begin = rest.data();
  const char* const end = begin + rest.size();
  const char* at = SkipName(begin, end);
  if (at == begin || at == end || *at != kCilNameEnd) return false;
  file = std::string_view(begin, static_cast<std::size_t>(at - begin));
  const char* const number = at + 1;
  at = SkipDigits(number, end);
  if (at == number) return false;
  const char* key_end = at;
  if (at != end) {
    if (*at != kCilFieldMark) return false;
    const char* const branch = at + 1;
    at = Skip(kFieldChars, branch, end);
    if (at != branch) key_end = at;
    if (at != end) {
      if (*at != kCilFieldMark) return false;
      at = SkipDigits(at + 1, end);
      if (at != end) {
        if (*at != kCilFieldMark) return false;
        if (Skip(kFieldChars, at + 1, end) != end) return false;
      }
    }
  }
  key = std::string_view(begin, static_cast<std::size_t>(key_end - begin));
  return true;
}

bool DocumentRecord(std::string_view rest, std::string_view& key) {
  std::string_view file;
  return DocumentRecord(rest, key, file);
}

// Whether the last field of a line holds, from a '+' or '$' on, a whole
// version or document record: a line cut short and the next one run into
// it. A record of those kinds holds no separator of an entry, so it fills
// the line to its end.
bool EndsInRecord(std::string_view field) {
  std::string_view ignored;
  for (std::size_t at = field.find_first_of("+$"); at != std::string_view::npos;
       at = field.find_first_of("+$", at + 1)) {
    const std::string_view rest = field.substr(at + 1);
    if (field[at] == '+' ? VersionRecord(rest, ignored) : DocumentRecord(rest, ignored)) return true;
  }
  return false;
}

// A version or document record as its writer writes it, "+line-ancestor-"
// or "$name;number-branch-file" at the least: two '-' at least.
bool WrittenVersionOrDocument(char kind, std::string_view rest) {
  std::string_view ignored;
  if (std::count(rest.begin(), rest.end(), kCilFieldMark) < 2) return false;
  return kind == '+' ? VersionRecord(rest, ignored) : DocumentRecord(rest, ignored);
}

bool WrittenEntry(std::string_view rest);

// Whether a field of text, from a kind character in it to the end of its
// line (`tail`, which starts with the field), holds a whole record as its
// writer writes it: a line cut inside that field and the next one run into
// it. A field that holds such a character for its own sake ("/srv/50%/docs",
// "/opt/c++/doc") leaves no written record after it.
bool RunInto(std::string_view field, std::string_view tail) {
  for (std::size_t at = field.find_first_of("+$%`"); at != std::string_view::npos;
       at = field.find_first_of("+$%`", at + 1)) {
    const std::string_view rest = tail.substr(at + 1);
    const char kind = field[at];
    if (kind == '+' || kind == '$' ? WrittenVersionOrDocument(kind, rest) : WrittenEntry(rest)) return true;
  }
  return false;
}

// "name location version flag" (TABs when the line holds one), at least
// name and location; the flag "#" or nothing. Written as "%s %s %s %c": a
// separator after the flag is the most a line holds. The location is a
// directory as its creator named it and the version the text a binding
// named, found or not: any text but the control characters. Every writer
// writes all three separators, so a line that holds just them was not cut
// inside either text, and whatever they hold is their own (earlier builds
// wrote "/opt/c++-tools-2" there). Only a line cut short in its location or
// its version, or one with the next record's separators added, can have had
// that record run into it.
bool EntryRecord(std::string_view rest, std::string_view& name, char& flag, int* written_fields = nullptr) {
  const CilSplit split = cil_SplitRecord('%', rest);
  const std::string_view* const f = split.field;
  // The fields and a separator after the flag, as "%s %s %s %c" leaves one
  // when there is no flag.
  const int found = split.count + (split.more ? 1 : 0);
  if (found < 2 || !split.dropped.empty() || (!f[3].empty() && f[3] != "#")) return false;
  const bool tabs = cil_TextSeparator(rest) == '\t';
  if (!Name(f[0], tabs) || f[1].empty() || !PlainText(f[1]) || !PlainText(f[2])) return false;
  if (found != 4 && RunInto(f[1], rest.substr(f[0].size() + 1))) return false;
  if (found == 3 && EndsInRecord(f[2])) return false;
  name = f[0];
  flag = f[3].empty() ? 0 : '#';
  if (written_fields) *written_fields = found;
  return true;
}

// An entry as its writer writes it: all three separators, nothing after
// the flag, and a location that names a directory by a path.
bool WrittenEntry(std::string_view rest) {
  std::string_view name;
  char flag = 0;
  int found = 0;
  return EntryRecord(rest, name, flag, &found) && found == 4 &&
         cil_SplitRecord('%', rest, 2).field[1].find_first_of("/\\:") != std::string_view::npos;
}

// "name value", or "name value rest" (TABs when the line holds one): a
// named path as its command took it, any text but the control characters,
// the empty text too (earlier builds wrote "/ /x" for a name a script left
// unset; set path takes it out again).
// A line without its separator is none, and neither is an entry's line
// whose first byte changed. Every writer writes one separator: the value is
// then all the rest of the line, whatever it holds ("/srv/R+D-team-2", as
// earlier builds wrote it). A second separator, which no writer writes, is
// where a line cut short can show a record run into it.
bool ValueRecord(std::string_view rest) {
  const CilSplit split = cil_SplitRecord('/', rest);
  const std::string_view* const f = split.field;
  if (split.count < 2) return false;
  if (!PlainText(f[0]) || !PlainText(f[1]) || !PlainText(f[2]) || WrittenEntry(rest)) return false;
  const std::string_view after = rest.substr(f[0].size() + 1);
  return split.count < 3 || !RunInto(after, after);
}

// The line as a record of the kind its first character names, split as
// far as its identity.
bool Record(char kind, std::string_view rest, std::string_view& name, char& flag) {
  flag = 0;
  name = {};
  switch (kind) {
    case '+':
      return VersionRecord(rest, name);
    case '$':
      return DocumentRecord(rest, name);
    case '%':
    case '`':
      return EntryRecord(rest, name, flag);
    case '/':
      return ValueRecord(rest);
    default:
      return false;
  }
}

// A line of no kind that is what is left of a record: digits and the
// fields' separators alone (the end of a cut line), a version or document
// record whose first byte changed or went, or an entry written whole whose
// first byte did. A comment in words is none of these; a line that could be
// a changed entry or a comment (no path in its second word, a separator
// missing) is taken, and the writers keep it as it stands.
bool RecordRemains(std::string_view line) {
  bool tail = true;
  for (const char c : line)
    if (!((c >= '0' && c <= '9') || c == ';' || c == '-' || c == ',' || c == ' ' || c == '\t')) tail = false;
  if (tail) return true;
  std::string_view name;
  for (const std::string_view rest : {line.substr(1), line})
    if (VersionRecord(rest, name) || DocumentRecord(rest, name) || WrittenEntry(rest)) return true;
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

CilListCheck::CilListCheck(std::size_t file_bytes, Order order, CilListKind list) : order_(order), list_(list) {
  // Room only: the table is made when a record needs it (most lists never
  // do), and the identities' memory is touched as they come.
  if (order == Order::kAny) keys_.reserve(file_bytes / kShortLineBytes);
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

void CilListCheck::Place(std::size_t index) {
  if (Crowded(index, slots_.size())) Grow();
  const Key& key = keys_[index];
  const std::uint32_t hash = Hash({key.name, key.size}, key.tag);
  const std::size_t mask = slots_.size() - 1;
  std::size_t at = hash & mask;
  while (slots_[at] != 0) at = (at + 1) & mask;
  slots_[at] = std::uint64_t{hash} << 32 | (index + 1);
}

namespace {

// The order the writers keep a version's records in: by kind and flag,
// then a document version by its name's stem and extension, then by the
// rest of its identity; a product entry by its name. A record's place in
// it is worked out once, when the record comes.
using Written = CilWrittenPlace;

bool IsDocument(std::uint32_t tag) { return (tag >> 1 & 3) == 1; }

// `file` is the size of a document version's name, the part of its
// identity before the ';'; nothing for the other kinds.
[[gnu::always_inline]] inline Written WrittenPlace(std::uint32_t tag, std::string_view name, std::size_t file) {
  Written place{tag, 0, 0, name};
  if (!IsDocument(tag)) return place;
  place.file = place.stem = static_cast<std::uint32_t>(file);
  for (std::size_t at = file; at != 0; --at) {
    if (name[at - 1] == '.') {
      place.stem = static_cast<std::uint32_t>(at - 1);
      break;
    }
  }
  return place;
}

std::string_view Extension(const Written& place) {
  return place.stem == place.file ? std::string_view() : place.name.substr(place.stem + 1, place.file - place.stem - 1);
}

// Below zero when `a` comes first; "same document" (1) when two document
// versions name one file; above one when `b` comes first or the order is
// not the writers'.
constexpr int kSameDocument = 1;

// As std::string_view::compare, without its calls for names a dozen bytes
// long.
inline int CompareBytes(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < common; ++i)
    if (a[i] != b[i]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[i]) ? -1 : 1;
  return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

// Where the first `size` bytes of two names first differ; `size` when they
// do not. Eight bytes a step: consecutive names of a list share most of
// their first bytes.
[[gnu::always_inline]] inline std::size_t FirstDifference(const char* a, const char* b, std::size_t size) {
  std::size_t at = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  for (; at + 8 <= size; at += 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + at, 8);
    std::memcpy(&y, b + at, 8);
    // The lowest differing byte is the first in memory.
    if (x != y) return at + static_cast<std::size_t>(__builtin_ctzll(x ^ y) >> 3);
  }
  // The last bytes in a word that ends with them, when the names are that
  // long.
  if (at < size && size >= 8) {
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    std::memcpy(&x, a + size - 8, 8);
    std::memcpy(&y, b + size - 8, 8);
    if (x == y) return size;
    return size - 8 + static_cast<std::size_t>(__builtin_ctzll(x ^ y) >> 3);
  }
#endif
  while (at < size && a[at] == b[at]) ++at;
  return at;
}

// As CompareBytes for the stems of two document versions.
[[gnu::always_inline]] inline int CompareStems(const Written& a, const Written& b) {
  const std::size_t common = std::min(a.stem, b.stem);
  const std::size_t at = FirstDifference(a.name.data(), b.name.data(), common);
  if (at < common) return static_cast<unsigned char>(a.name[at]) < static_cast<unsigned char>(b.name[at]) ? -1 : 1;
  return a.stem == b.stem ? 0 : a.stem < b.stem ? -1 : 1;
}

[[gnu::always_inline]] inline int WrittenOrder(const Written& a, const Written& b) {
  if (a.tag != b.tag) return a.tag < b.tag ? -1 : 2;
  if (!IsDocument(a.tag)) return CompareBytes(a.name, b.name) < 0 ? -1 : 2;
  // Files of one stem can differ in no more than their extensions ("a" and
  // "a." both end in an empty one).
  if (const int stems = CompareStems(a, b); stems != 0) return stems < 0 ? -1 : 2;
  if (a.file == b.file && CompareBytes(Extension(a), Extension(b)) == 0) return kSameDocument;
  return CompareBytes(Extension(a), Extension(b)) < 0 ? -1 : 2;
}

// The versions of one document a list holds, beyond which they are looked
// up in the table.
constexpr std::size_t kSameDocumentScan = 32;

}  // namespace

[[gnu::always_inline]] inline bool CilListCheck::TakeRecord(std::string_view name, std::uint32_t tag, std::size_t file) {
  if (tabled_) return Insert(name, tag);
  // While a version's records come in the order the writers keep, each
  // differs from all before it once it differs from the records of its own
  // document: no table is needed.
  const Key key{name.data(), static_cast<std::uint32_t>(name.size()), tag};
  const Written place = WrittenPlace(tag, name, file);
  if (keys_.size() == run_start_) {
    keys_.push_back(key);
    last_ = place;
    return true;
  }
  const int order = WrittenOrder(last_, place);
  if (order_ == Order::kWriters) return TakeInWritersOrder(key, place, order);
  if (order < 0) {
    keys_.push_back(key);
    last_ = place;
    return true;
  }
  if (order == kSameDocument) {
    std::size_t scanned = 0;
    for (std::size_t i = keys_.size(); i > run_start_ && scanned < kSameDocumentScan; --i, ++scanned) {
      const Key& other = keys_[i - 1];
      const std::string_view other_name(other.name, other.size);
      const Written other_place = WrittenPlace(other.tag, other_name, other_name.find(kCilNameEnd));
      if (WrittenOrder(other_place, place) != kSameDocument) break;
      if (other.size == key.size && std::memcmp(other.name, key.name, key.size) == 0) return false;
    }
    if (scanned < kSameDocumentScan) {
      keys_.push_back(key);
      last_ = place;
      return true;
    }
  }
  // Out of the writers' order (a list edited by hand, an older writer's):
  // the version's records so far go into the table, and the rest follow.
  tabled_ = true;
  const std::size_t run_end = keys_.size();
  for (std::size_t i = run_start_; i < run_end; ++i) Place(i);
  return Insert(name, tag);
}

[[gnu::always_inline]] inline bool CilListCheck::TakeInWritersOrder(const Key& key, const Written& place, int order) {
  // Only the last document's records are held: each record before them
  // comes first in the writers' order, so none is this one.
  if (order == kSameDocument && keys_.size() - run_start_ < kSameDocumentScan) {
    for (std::size_t i = run_start_; i < keys_.size(); ++i)
      if (keys_[i].size == key.size && std::memcmp(keys_[i].name, key.name, key.size) == 0) return false;
    keys_.push_back(key);
  } else if (order < 0) {
    keys_.resize(run_start_ + 1);
    keys_.back() = key;
  } else {
    out_of_order_ = true;
    return false;
  }
  last_ = place;
  return true;
}

void CilListCheck::NewVersion() {
  // The records of a version read in order were never tabled: nothing
  // refers to them once the version ends.
  if (!tabled_) keys_.resize(run_start_);
  tabled_ = false;
}

namespace {

// Whether a version line (its text after the '+') is a work version's: a
// line of development and no own name ("line-ancestor-", "line-ancestor").
bool WorkVersionLine(std::string_view rest) {
  const CilSplit split = cil_SplitRecord('+', rest, 3);
  return split.count >= 2 && !split.field[0].empty() && split.field[2].empty();
}

}  // namespace

bool CilListCheck::InItsList(char kind, std::string_view rest) {
  // The cursor ends a work version's records at a version line where the
  // model reads on; the model gives a work version the records after its
  // line where the cursor skips them. No writer puts either there.
  if (kind != '+') return !in_work_version_;
  if (list_ == CilListKind::kWorkList) return false;
  in_work_version_ = list_ == CilListKind::kVersionList && WorkVersionLine(rest);
  return true;
}

bool CilListCheck::Take(std::string_view line) {
  line = cil_LineWithoutCr(line);
  if (line.empty()) return true;
  // Every reader refuses a longer line: taken here, it would leave the
  // list read by one reader and not by another.
  if (line.size() > CilRecord::kMaxLine) return false;
  // The fields of every record kind are checked byte by byte, which turns
  // down a NUL there; a line of no kind is looked at for one below.
  std::string_view name;
  char flag = 0;
  const char kind = line[0];
  switch (kind) {
    case '+':
      if (!Record(kind, line.substr(1), name, flag) || !InItsList(kind, line.substr(1))) return false;
      ++version_;
      NewVersion();
      // A version with neither line nor own name has nothing to be told
      // apart by. Versions are told apart in the whole file: their count
      // is no part of their identity.
      if (!name.empty() && !Insert(name, Tag(0, kind, flag))) return false;
      run_start_ = keys_.size();
      return true;
    case '$': {
      std::string_view file;
      return DocumentRecord(std::string_view(line.data() + 1, line.size() - 1), name, file) &&
             InItsList(kind, {}) && TakeRecord(name, Tag(version_, kind, flag), file.size());
    }
    case '%':
    case '`':
      return Record(kind, line.substr(1), name, flag) && InItsList(kind, {}) &&
             TakeRecord(name, Tag(version_, kind, flag), 0);
    case '/':
      return Record(kind, line.substr(1), name, flag);
    default:
      return std::memchr(line.data(), '\0', line.size()) == nullptr && !RecordRemains(line);
  }
}

const char* CilListCheck::TakeDocuments(const char* line, const char* limit) {
  // Only what Take would take the same way: document versions after
  // another of their version, all of one tag, with no table yet.
  if (order_ != Order::kWriters || tabled_ || keys_.size() == run_start_) return line;
  const std::uint32_t tag = Tag(version_, '$', 0);
  if (last_.tag != tag) return line;
  // The last record taken stays in these until the run ends: most lines
  // of a list are such records, one after another.
  const char* last_name = last_.name.data();
  std::size_t last_stem = last_.stem;
  std::size_t last_file = last_.file;
  std::size_t last_key = last_.name.size();
  const char* const first = line;
  while (line != limit && *line == '$') {
    const char* const name = line + 1;
    // "name;number-branch-file-mark", each after the first optional, up to
    // the line's end; anything else is Take's.
    const char* last_dot = nullptr;
    const char* at = SkipFileName(name, limit, last_dot);
    if (at == name || at == limit || *at != kCilNameEnd) break;
    const char* const file_end = at;
    const char* const number = at + 1;
    at = SkipDigits(number, limit);
    if (at == number) break;
    const char* key_end = at;
    if (at != limit && *at == kCilFieldMark) {
      const char* const branch = at + 1;
      at = Skip(kFieldChars, branch, limit);
      if (at != branch) key_end = at;
      if (at != limit && *at == kCilFieldMark) {
        at = SkipDigits(at + 1, limit);
        if (at != limit && *at == kCilFieldMark) at = Skip(kFieldChars, at + 1, limit);
      }
    }
    if (static_cast<std::size_t>(at - line) > CilRecord::kMaxLine) break;
    while (at != limit && *at == '\r') ++at;
    if (at == limit || *at != '\n') break;
    // Its place: a stem that comes after the last one's.
    const std::size_t stem = static_cast<std::size_t>((last_dot ? last_dot : file_end) - name);
    const std::size_t common = std::min(last_stem, stem);
    const std::size_t differ = FirstDifference(last_name, name, common);
    const bool after = differ < common
                           ? static_cast<unsigned char>(last_name[differ]) < static_cast<unsigned char>(name[differ])
                           : last_stem < stem;
    if (!after) break;
    last_name = name;
    last_stem = stem;
    last_file = static_cast<std::size_t>(file_end - name);
    last_key = static_cast<std::size_t>(key_end - name);
    line = at + 1;
  }
  if (line == first) return line;
  // As TakeInWritersOrder keeps a new document: its record alone.
  if (keys_.size() != run_start_ + 1) keys_.resize(run_start_ + 1);
  keys_[run_start_] = Key{last_name, static_cast<std::uint32_t>(last_key), tag};
  last_ = CilWrittenPlace{tag, static_cast<std::uint32_t>(last_file), static_cast<std::uint32_t>(last_stem),
                          std::string_view(last_name, last_key)};
  return line;
}

namespace {

std::string Quoted(int n, std::string_view field) { return "field " + std::to_string(n) + " ('" + std::string(field) + "')"; }

// The first character of a field its rule does not take, named; empty when
// it takes them all.
std::string FirstOutside(int n, std::string_view field, const std::array<bool, 256>& chars, const char* what) {
  for (std::size_t at = 0; at < field.size(); ++at) {
    if (!chars[static_cast<unsigned char>(field[at])])
      return Quoted(n, field) + " holds the character " + cil_CharacterName(field, at) + ", which no " + what +
             " holds";
  }
  return {};
}

constexpr std::array<bool, 256> kDigits = [] {
  std::array<bool, 256> chars{};
  for (int c = '0'; c <= '9'; ++c) chars[c] = true;
  return chars;
}();

constexpr std::array<bool, 256> kAliasChars = [] {
  std::array<bool, 256> chars = kNameChars;
  chars[','] = true;
  return chars;
}();

// What a record of its kind lacks, or the field that breaks its shape and
// the character that does.
std::string ShapeFault(char kind, std::string_view rest, const CilSplit& split) {
  const std::string_view* const f = split.field;
  std::string why;
  switch (kind) {
    case '+':
      if (split.more) return "a version record holds five fields at most";
      if (split.count < 2) return "a version record holds a line and an ancestor at least";
      for (int n = 1; n <= 3 && why.empty(); ++n) why = FirstOutside(n, f[n - 1], kNameChars, "name");
      if (why.empty()) why = FirstOutside(4, f[3], kAliasChars, "alias list");
      if (why.empty()) why = FirstOutside(5, f[4], kDigits, "state number");
      return why;
    case '$':
      if (f[0].empty()) return "a document version record holds a name";
      if (split.count < 2 || f[1].empty()) return "a document version record holds a number after the name's ';'";
      if (split.more) return "a document version record holds five fields at most";
      why = FirstOutside(1, f[0], kNameChars, "name");
      if (why.empty()) why = FirstOutside(2, f[1], kDigits, "number");
      if (why.empty()) why = FirstOutside(3, f[2], kFieldChars, "branch path");
      if (why.empty()) why = FirstOutside(4, f[3], kDigits, "file number");
      if (why.empty()) why = FirstOutside(5, f[4], kFieldChars, "release mark");
      return why;
    case '%':
    case '`':
      if (split.count < 2) return "an entry holds a name and a location at least";
      if (f[1].empty()) return "field 2 (the location) is empty";
      if (!split.dropped.empty()) return "an entry holds nothing after its flag";
      if (!f[3].empty() && f[3] != "#") return Quoted(4, f[3]) + " is no flag (\"#\" or nothing)";
      why = FirstOutside(1, f[0], cil_TextSeparator(rest) == '\t' ? kNameCharsWithBlanks : kNameChars, "name");
      return why.empty() ? "a record runs into its last field: the line was cut short there" : why;
    case '/':
      if (split.count < 2) return "a value record holds a separator after its name";
      return WrittenEntry(rest) ? "it is an entry's line whose first character changed"
                                : "a record runs into field 2: the line was cut short there";
    default:
      return "the line is what is left of a record";
  }
}

}  // namespace

std::string cil_RecordFault(std::string_view line) {
  line = cil_LineWithoutCr(line);
  if (line.empty()) return {};
  const char kind = line[0];
  const std::string_view rest = line.substr(1);
  const CilSplit split = cil_SplitRecord(kind, rest);
  // A control character first: it is the one the writer let through.
  for (int n = 0; n < split.count; ++n) {
    const std::string_view field = split.field[n];
    for (std::size_t at = 0; at < field.size(); ++at) {
      if (!Control(field[at])) continue;
      if (field[at] == kEscape && field.size() - at >= kEscapeSize) {
        at += kEscapeSize - 1;
        continue;
      }
      return Quoted(n + 1, field) + " holds the character " + cil_CharacterName(field, at);
    }
  }
  return ShapeFault(kind, rest, split);
}

bool cil_RecordTaken(std::string_view line) {
  // A record is new to a file that holds nothing yet.
  return CilListCheck().Take(line);
}

namespace {

std::size_t FirstRefusedLine(std::string_view records, CilListCheck::Order order, CilListKind list,
                             bool& out_of_order) {
  CilListCheck check(records.size(), order, list);
  const char* const data = records.data();
  const char* const limit = data + records.size();
  for (std::size_t start = 0; start < records.size();) {
    if (data[start] == '$') {
      if (const char* next = check.TakeDocuments(data + start, limit); next != data + start) {
        start = static_cast<std::size_t>(next - data);
        continue;
      }
    }
    const void* newline = std::memchr(data + start, '\n', records.size() - start);
    const std::size_t end = newline ? static_cast<std::size_t>(static_cast<const char*>(newline) - data) : records.size();
    if (!check.Take(std::string_view(data + start, end - start))) {
      out_of_order = check.OutOfOrder();
      return start;
    }
    start = end + 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::size_t cil_FirstRefusedLine(std::string_view records, CilListKind list) {
  bool out_of_order = false;
  const std::size_t refused = FirstRefusedLine(records, CilListCheck::Order::kWriters, list, out_of_order);
  return out_of_order ? FirstRefusedLine(records, CilListCheck::Order::kAny, list, out_of_order) : refused;
}

bool cil_NameBlocksAgree() {
#ifdef __SSE2__
  for (int byte = 0; byte < 256; ++byte) {
    for (int place = 0; place < 16; ++place) {
      char block[16];
      std::memset(block, 'a', sizeof block);
      block[place] = static_cast<char>(byte);
      const bool refused = (NotNameBytes(block) >> place & 1u) != 0;
      if (refused == kNameChars[static_cast<unsigned char>(byte)]) return false;
    }
  }
#endif
  return true;
}
